// The table read from the drive and the upload to it.
#include "drive_compensation/compensation_editor.h"
#include "drive_compensation/number_forms.h"
#include "drive_link/parameter_table.h"

namespace drivara2::compensation {
namespace {

using platform::ui::MessageAnswer;
using platform::ui::MessageButtons;
using platform::ui::MessageIcon;

// The values of a reply to `command`: the reply without its CR LF and without
// the echo and its separator. Nothing when the reply does not begin with the
// echo or is too short to hold it.
std::optional<std::string_view> ReplyBody(std::string_view reply, std::string_view command) {
  if (reply.size() < command.size() + 3 || reply.substr(0, command.size()) != command) return std::nullopt;
  return reply.substr(command.size() + 1, reply.size() - 2 - (command.size() + 1));
}

}  // namespace

void CompensationEditor::Read_Table_From_Drive(const std::string& keyword) {
  form_.caption = "Now getting data from KERV. Please wait.";
  Changed();
  ExchangeFailed = kFalse;
  ReplyValues.clear();
  const std::string command = keyword + " 0 600";
  // A limit of its own: the last exchange's limit could be an hour.
  if (!Exchanged(command + "\r", kTableReadSeconds, PageWait())) return;
  const auto body = ReplyBody(host_.link().ReplyText(), command);
  if (!body) return;
  std::vector<std::string> values = SplitAtBlanks(*body);
  if (values.size() < static_cast<std::size_t>(kMaxPoints)) return;
  // A point that is no number would go to the drive as 0 on the next upload:
  // the table is refused, and the operator told why nothing was loaded.
  for (int p = 0; p < kMaxPoints; ++p) {
    if (!IsNumeric(values[static_cast<std::size_t>(p)])) {
      host_.Box("The table read from KERV holds a value that is not a number at point " + std::to_string(p) +
                    ". Nothing is loaded.",
                MessageIcon::Exclamation);
      return;
    }
  }
  ReplyValues = std::move(values);
}

void CompensationEditor::ExchangeNotTaken(const std::string& command, const platform::PeerResult& result) {
  ExchangeFailed = kTrue;
  host_.ExchangeTaken(command, result);
}

bool CompensationEditor::Exchanged(const std::string& command, std::int16_t timeout, const ExchangeWait& wait) {
  const platform::PeerResult result = host_.link().Exchange(command, timeout, wait);
  if (result.ok()) return true;
  ExchangeNotTaken(command, result);
  return false;
}

void CompensationEditor::LinkFailed() {
  ExchangeFailed = kTrue;
  host_.CommunicationErrorBox();
  host_.Reset_Object_State();
}

void CompensationEditor::Write_Table_To_Drive(std::int16_t table) {
  const TableNames* names = TableInfo(table);
  if (!names) return;
  ExchangeFailed = kFalse;
  DriveLink& link = host_.link();
  const DriveLink::Action upload(link);  // a line lost between two lines ends the upload
  CompensationTable& store = state_.store;

  if (table == 3 || table == 4) {
    const std::string query = table == 3 ? "NKX 0 1" : "NKY 0 1";
    if (!Exchanged(query + "\r", 5)) return;
    const auto pitch = ReplyBody(link.ReplyText(), query);
    // Only one number can be the forward table's pitch.
    if (!pitch || !IsNumeric(*pitch)) return LinkFailed();
    if (*pitch != store.TableText[table][0]) {
      const char* axis = table == 3 ? "X" : "Y";
      const std::string question = std::string("The pitch of ") + axis + " axis forward in KERV is " +
                                   std::string(*pitch) + ".\r\nSelect Yes to set this pitch to " + axis +
                                   " axis backward, or No to exit this procedure.";
      if (host_.Box(question, MessageIcon::None, MessageButtons::YesNo) != MessageAnswer::Yes) return;
      store.TableText[table][0] = std::string(*pitch);
      form_[BoxName("txtPitch", table)].text = store.TableText[table][0];
      Changed();
    }
  }

  const int count = store.TablePoints[table];
  const std::string count_text = ArgumentForm(count);
  if (!Exchanged(std::string(names->write_keyword) + " 0 " + count_text + "\r", 10, LineReply())) return;
  std::string line;
  int on_line = 0;
  for (int p = 0; p < count && p < kMaxPoints; ++p) {
    line += ArgumentForm(ValueOf(store.TableText[table][static_cast<std::size_t>(p)])) + " ";
    ++on_line;
    if (on_line == 20 || p == count - 1) {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      if (!Exchanged(line + "\r", 10, LineReply())) return;
      line.clear();
      on_line = 0;
    }
    form_.caption = "Total data number is " + count_text + ". Now writting " + std::to_string(p + 1) +
                    " data to the driver.";
    Changed();
  }

  if (host_.Box("Do you want to save the data to ROM?", MessageIcon::None, MessageButtons::YesNo) !=
      MessageAnswer::Yes)
    return;
  if (const platform::PeerResult saved = link.Exchange("WE\r", 10); !saved.ok()) {
    ExchangeFailed = kTrue;
    if (!saved.LineFault()) return ExchangeNotTaken("WE\r", saved);
    host_.CommunicationErrorBox();
    host_.Box("Saving procedure is failure!", MessageIcon::Critical);
    host_.Reset_Object_State();
    return;
  }
  host_.Box("Saving procedure has finished successfully!", MessageIcon::None);
}

}  // namespace drivara2::compensation

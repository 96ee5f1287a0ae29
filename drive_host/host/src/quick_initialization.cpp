/*
 * Leads the user through the initial alignment of the motor: free it for placing by hand, hold it
 * in open loop, learn the sensor signs from a test move, save them, align, compare the result with
 * stored positions and close the loop. Motor_Initial_Single repeats FromHandAlignment for as long
 * as that asks for another hand alignment. Commands up to the close loop go through Exchange, and
 * a reply must be split before the next command is sent, because it is read from the link's latest
 * reply text.
 */
#include "drivara2_host/quick_initialization.h"

#include <cmath>

#include "drivara2_host/drivara2_host.h"
#include "drivara2_host/plausibility.h"
#include "drivara2_host/servo_procedures.h"
#include "platform/number_text.h"

namespace drivara2 {
namespace {

using platform::ui::MessageAnswer;
using platform::ui::MessageButtons;
using platform::ui::MessageIcon;

// The same digits that follow FX in the commands; SetServoState records them and updates the check
// boxes but sends nothing, so each call here comes after the drive has been dealt with.
constexpr std::string_view kFree = "0", kOpenLoop = "2";

constexpr std::string_view kHandAlignment =
    "VOLQ motor is free now.\r\nPlease move the forcer to align with the grid of VOLQ stator.";
constexpr std::string_view kCheckAlignment =
    "VOLQ motor is in open loop mode now.\r\nPlease check the forcer is alignment or not.\r\n"
    "Select Yes button to continue, No button to remove the forcer, or Cancel button to exit this procedure.";
constexpr std::string_view kMoveStopped =
    "Please select OK button if the VOLQ motor has stopped moving, or Cancel button to exit this procedure.";
constexpr std::string_view kFailure = "VOLQ initial procedure is failure!";
constexpr std::string_view kRetry =
    "VOLQ initial procedure is failure!\r\n"
    "Please select OK button to retry this procedure, or Cancel button to exit this procedure.";
constexpr std::string_view kSensorSignals = "Not correct position sensor signals !";
constexpr std::string_view kInitialized =
    "The VOLQ is initialized successfully!\r\nThe motor is in close loop mode now.";

double Numeric(const ParameterGroup* group, std::size_t element) {
  return platform::LeadingNumberValue(GroupElement(group, element));
}

// A sign text flipped; any other text stays as it is.
std::string Flipped(const std::string& sign) {
  // Only these exact texts are flipped: "1.0" or an empty element passes through unchanged.
  if (sign == "1") return "-1";
  if (sign == "-1") return "1";
  return sign;
}

}  // namespace

// A missing SD group reads as empty text and so does not block the procedure.
void QuickInitialization::mnuInitinalize_Motor_Single_Click() {
  if (GroupElement(host_.table().Find("SD"), 1) == "1") {
    host_.Box("This function must be executed in the stand-alone mode.", MessageIcon::Exclamation);
    return;
  }
  Motor_Initial_Single();
}

void QuickInitialization::Motor_Initial_Single() {
  host_.SetMainEnabled(false);
  if (Exchange("FX 0")) {
    servo_.SetServoState(kFree);
    // The work is in the condition. Another pass may start at once because both ways of returning
    // kHandAlignment have already freed the motor with FX 0.
    while (FromHandAlignment() == Step::kHandAlignment) {
    }
  }
  // Every way out ends here.
  host_.ParametersSaved = kFalse;
  Caption(kMainCaption);
  host_.SetMainEnabled(true);
}

// One pass, entered with the motor free. kHandAlignment asks for another pass; kEnd covers
// success, cancel and failure alike, as the caller does the same for all of them.
QuickInitialization::Step QuickInitialization::FromHandAlignment() {
  host_.Box(kHandAlignment, MessageIcon::Information);
  if (!Exchange("FX 2")) return Step::kEnd;
  servo_.SetServoState(kOpenLoop);
  const MessageAnswer aligned = host_.Box(kCheckAlignment, MessageIcon::Information, MessageButtons::YesNoCancel);
  if (aligned == MessageAnswer::Cancel) {
    host_.Box(kFailure, MessageIcon::Critical);
    return Step::kEnd;
  }
  if (aligned == MessageAnswer::No) {
    if (!Exchange("FX 0")) return Step::kEnd;
    servo_.SetServoState(kFree);
    return Step::kHandAlignment;
  }

  // The test move teaches the counting direction of each reading.
  if (!Exchange("DR")) return Step::kEnd;
  // Copied now, since the replies to PR and the second DR replace the text it is split from.
  const ParameterGroup before = SplitReply();
  if (!Exchange("PR 1000 1000")) return Step::kEnd;
  if (host_.Box(kMoveStopped, MessageIcon::Information, MessageButtons::OkCancel) == MessageAnswer::Cancel) {
    host_.Box(kFailure, MessageIcon::Critical);
    return Step::kEnd;
  }
  if (!Exchange("DR")) return Step::kEnd;
  const ParameterGroup after = SplitReply();
  ParameterGroup& px = *host_.table().Find("PX");
  // Makes elements 1 to 3 addressable; those added are empty, and Flipped leaves them so.
  if (px.size() < 4) px.resize(4);
  // A reading that falls during the positive move counts the wrong way: 200 before and -800 after
  // gives -1000, so "1" becomes "-1". A reading that did not change keeps its sign.
  for (std::size_t i = 1; i <= 3; ++i)
    if (Numeric(&after, i) - Numeric(&before, i) < 0) px[i] = Flipped(px[i]);

  Caption("Setting the parameters of sensors.");
  if (!Exchange("PX " + px[1] + " " + px[2] + " " + px[3])) return Step::kEnd;
  Caption("Saving the parameters to KERV.");
  if (!Exchange("WE")) return Step::kEnd;
  Caption("Moving the VOLQ forcer to be alignment......");
  if (!Exchange("SL", 60)) return Step::kEnd;
  // An exchange that succeeds only means that a reply came; a sensor fault is reported inside the
  // reply's text.
  if (TrimmedReply().find(kSensorFaultText) != std::string::npos) {
    host_.Box(kSensorSignals, MessageIcon::Critical);
    servo_.SetServoState(kOpenLoop);
    return Step::kEnd;
  }

  Caption("Getting data from KERV....");
  if (!Exchange("FF")) return Step::kEnd;
  host_.table().FF = SplitReply();
  Caption("Getting data from KERV....");
  if (!Exchange("NPS")) return Step::kEnd;
  *host_.table().Find("NPS") = SplitReply();
  const double tolerance = Numeric(host_.table().Find("LNP"), 1);
  // With a tolerance of 5, a reading of 103 against 100 passes and one of 94 does not. The first
  // element out of tolerance decides, so the user is asked at most once in a pass.
  for (std::size_t i = 1; i <= 3; ++i) {
    const double d = std::abs(Numeric(&host_.table().FF, i) - Numeric(host_.table().Find("NPS"), i));
    if (d <= tolerance) continue;
    if (host_.Box(kRetry, MessageIcon::Information, MessageButtons::OkCancel) == MessageAnswer::Cancel)
      return Step::kEnd;
    if (!Exchange("FX 0")) return Step::kEnd;
    servo_.SetServoState(kFree);
    return Step::kHandAlignment;
  }

  // The close loop, judged as the main window's own.
  const bool reached = servo_.CloseLoopBehindDialog();
  // The close loop records its new state without touching the check boxes, so they are brought
  // into line here. It also shows its own failure boxes, which leaves only success to announce.
  servo_.ResyncServoBoxes();
  if (reached) host_.Box(kInitialized, MessageIcon::None);
  return Step::kEnd;
}

// Adds the CR that ends a command and returns whether the host accepts the result; callers simply
// stop on false.
bool QuickInitialization::Exchange(const std::string& line, std::int16_t timeout) {
  const std::string command = line + "\r";
  return host_.ExchangeTaken(command, host_.link().Exchange(command, timeout));
}

// Drops the last two characters whatever they are, so "12 34\r\n" gives "12 34"; a reply shorter
// than two gives empty text.
std::string QuickInitialization::TrimmedReply() const {
  const std::string& reply = host_.link().ReplyText();
  return reply.substr(0, reply.size() < 2 ? 0 : reply.size() - 2);
}

ParameterGroup QuickInitialization::SplitReply() const { return SplitAtBlanks(TrimmedReply()); }

void QuickInitialization::Caption(std::string_view text) {
  host_.Main().caption = std::string(text);
  host_.Changed();
}

}  // namespace drivara2

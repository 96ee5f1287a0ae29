#include <gtest/gtest.h>
#include <stdlib.h>

#include <QFileDialog>
#include <filesystem>
#include <fstream>

#include "platform/ui/file_dialog_service.h"
#include "platform/ui/testing/modal_answer.h"
#include "platform/ui/testing/test_app.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::ui;

const FileRequest kTable{"Open Compensation Table", {{"Text Files", "*.txt"}, {"All Files", "*"}}, "/tmp"};

TEST(ScriptedFileDialogs, RecordEveryDialogAndCancelOnceTheScriptIsUsedUp) {
  ScriptedFileDialogService dialogs;
  dialogs.Script(fs::path("/data/table.txt"));
  dialogs.Script(std::nullopt);
  const FileRequest csv{"Save Curves", {{"CSV Files", "*.csv"}}, "/data/run.csv"};

  EXPECT_EQ(dialogs.OpenFile(kTable), fs::path("/data/table.txt"));
  EXPECT_EQ(dialogs.SaveFile(csv), std::nullopt);
  EXPECT_EQ(dialogs.SaveFile(csv), std::nullopt);
  ASSERT_EQ(dialogs.Dialogs().size(), 3u);
  EXPECT_EQ(dialogs.Dialogs()[0].kind, ScriptedFileDialogService::Kind::Open);
  EXPECT_EQ(dialogs.Dialogs()[0].request, kTable);
  EXPECT_EQ(dialogs.Dialogs()[2].kind, ScriptedFileDialogService::Kind::Save);
  EXPECT_EQ(dialogs.Dialogs()[2].request, csv);
}

class QtFileDialogs : public testing::Test {
 protected:
  void SetUp() override {
    test_support::TestApp();
    std::string templ = (fs::temp_directory_path() / "dialog_test.XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(QtFileDialogs, OpenReturnsTheChosenFileWithTheRequestedTitleAndFilters) {
  const auto file = dir_ / "table.txt";
  std::ofstream(file) << "START\n";
  QString title;
  QStringList filters;
  test_support::AnswerNextModal<QFileDialog>([&](QFileDialog& dialog) {
    title = dialog.windowTitle();
    filters = dialog.nameFilters();
    dialog.selectFile(QString::fromStdString(file.string()));
    static_cast<QDialog&>(dialog).accept();  // as the Open button does
  });
  EXPECT_EQ(QtFileDialogService().OpenFile({kTable.title, kTable.filters, dir_}), file);
  EXPECT_EQ(title, "Open Compensation Table");
  EXPECT_EQ(filters, (QStringList{"Text Files (*.txt)", "All Files (*)"}));
}

TEST_F(QtFileDialogs, CancelledSaveGivesNothing) {
  test_support::AnswerNextModal<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
  EXPECT_EQ(QtFileDialogService().SaveFile({"Save", {{"CSV Files", "*.csv"}}, dir_ / "run.csv"}), std::nullopt);
}

}  // namespace

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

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

// A file whose opening waits: a pipe nobody writes to, and a file under this
// process's write lease (another opener waits until the lease is given up,
// up to the system's lease-break time). A watchdog gives both up after its
// limit, so a dialog that opened them fails the test instead of hanging it.
class FilesThatBlockOnOpen {
 public:
  explicit FilesThatBlockOnOpen(const fs::path& dir) : pipe_(dir / "pipe"), held_(dir / "held") {
    EXPECT_EQ(::mkfifo(pipe_.c_str(), 0600), 0);
    std::ofstream(held_) << "held\n";
    held_fd_ = ::open(held_.c_str(), O_RDWR);
    // A broken lease is told by a signal whose default is to be ignored.
    leased_ = held_fd_ >= 0 && ::fcntl(held_fd_, F_SETSIG, SIGURG) == 0 &&
              ::fcntl(held_fd_, F_SETLEASE, F_WRLCK) == 0;
    watchdog_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      if (done_cv_.wait_for(lock, std::chrono::seconds(20), [this] { return done_; })) return;
      gave_up_ = true;
      lock.unlock();
      Release();
    });
  }
  ~FilesThatBlockOnOpen() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    watchdog_.join();
    Release();
  }
  // The lease could be taken (not on every file system).
  bool Leased() const { return leased_; }
  bool WatchdogGaveUp() {
    std::lock_guard lock(mutex_);
    return gave_up_;
  }

 private:
  void Release() {
    std::lock_guard lock(release_mutex_);
    if (held_fd_ >= 0) ::close(std::exchange(held_fd_, -1));  // ends the lease
    // A writer that comes and goes lets a waiting reader of the pipe through.
    if (const int fd = ::open(pipe_.c_str(), O_RDWR | O_NONBLOCK); fd >= 0) ::close(fd);
  }

  fs::path pipe_, held_;
  int held_fd_ = -1;
  bool leased_ = false;
  std::mutex mutex_, release_mutex_;
  std::condition_variable done_cv_;
  bool done_ = false, gave_up_ = false;
  std::thread watchdog_;
};

TEST_F(QtFileDialogs, ListingAFolderNeverOpensItsFiles) {
  std::ofstream(dir_ / "notes.txt") << "text\n";
  FilesThatBlockOnOpen blocking(dir_);
  if (!blocking.Leased()) std::printf("(no write lease here: the pipe only)\n");
  int listed = 0;
  QStringList types;
  test_support::AnswerNextModal<QFileDialog>([&](QFileDialog& dialog) {
    auto* model = dialog.findChild<QFileSystemModel*>();
    const QModelIndex folder = model->index(QString::fromStdString(dir_.string()));
    // Every name listed, with the type column the detail view shows.
    QElapsedTimer bound;
    bound.start();
    // The pipe is a system entry the dialog does not list; the lister still looks at it.
    while (model->rowCount(folder) < 2 && bound.elapsed() < 10000)
      QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    listed = model->rowCount(folder);
    for (int row = 0; row < listed; ++row) {
      (void)model->data(model->index(row, 0, folder), Qt::DecorationRole);
      types << model->data(model->index(row, 2, folder)).toString();
    }
    dialog.reject();
  });
  EXPECT_EQ(QtFileDialogService().SaveFile({"Save", {{"All files", "*"}}, dir_}), std::nullopt);
  EXPECT_EQ(listed, 2);
  EXPECT_EQ(types.size(), 2);
  EXPECT_FALSE(blocking.WatchdogGaveUp()) << "the dialog waited on a file it opened";
}

TEST_F(QtFileDialogs, TheDefaultExtensionIsAddedBeforeTheReplaceQuestion) {
  std::ofstream(dir_ / "run1x.txt") << "X data\n";
  const FileRequest request{"SaveData", {{"Text file", "*.txt"}}, dir_, "txt"};
  // Types `name`, presses Save and answers the replace question with `answer`;
  // the dialog is cancelled if it stays open.
  const auto save_as = [&](const QString& name, QMessageBox::StandardButton answer) {
    struct Seen {
      std::optional<fs::path> returned;
      QString question;
    } seen;
    test_support::AnswerNextModal<QFileDialog>([&](QFileDialog& dialog) {
      dialog.findChild<QLineEdit*>("fileNameEdit")->setText(name);
      if (answer != QMessageBox::NoButton)
        test_support::AnswerNextModal<QMessageBox>([&](QMessageBox& box) {
          seen.question = box.text();
          box.button(answer)->click();
        });
      static_cast<QDialog&>(dialog).accept();  // as the Save button does
      if (dialog.isVisible()) dialog.reject();
    });
    seen.returned = QtFileDialogService().SaveFile(request);
    return seen;
  };
  const auto refused = save_as("run1x", QMessageBox::No);
  EXPECT_TRUE(refused.question.startsWith("run1x.txt already exists")) << refused.question.toStdString();
  EXPECT_EQ(refused.returned, std::nullopt);
  const auto replaced = save_as("run1x", QMessageBox::Yes);
  EXPECT_EQ(replaced.returned, dir_ / "run1x.txt");
  const auto created = save_as("run2", QMessageBox::NoButton);  // nothing to replace: no question
  EXPECT_EQ(created.returned, dir_ / "run2.txt");
  std::string kept;
  std::getline(std::ifstream(dir_ / "run1x.txt"), kept);
  EXPECT_EQ(kept, "X data");
}

TEST(DefaultExtension, IsAddedToANameWithoutOneAsTheDialogDoes) {
  const fs::path folder = fs::temp_directory_path();
  const struct {
    fs::path typed;
    const char* extension;
    fs::path returned;
  } cases[] = {
      {"/data/run1x", "txt", "/data/run1x.txt"},
      {"/data/run1x.txt", "txt", "/data/run1x.txt"},
      {"/data/run.1x", "txt", "/data/run.1x"},  // a dot: the name is taken as typed
      {"/data/run1x", "", "/data/run1x"},
      {folder, "txt", folder},
  };
  for (const auto& c : cases) EXPECT_EQ(WithDefaultExtension(c.typed, c.extension), c.returned) << c.typed;

  ScriptedFileDialogService dialogs;
  dialogs.Script(fs::path("/data/run1x"));
  dialogs.Script(fs::path("/data/run1x"));
  EXPECT_EQ(dialogs.SaveFile({"SaveData", {{"Text file", "*.txt"}}, "/data", "txt"}), fs::path("/data/run1x.txt"));
  EXPECT_EQ(dialogs.OpenFile({"SaveData", {{"Text file", "*.txt"}}, "/data", "txt"}), fs::path("/data/run1x"));
}

TEST_F(QtFileDialogs, CancelledSaveGivesNothing) {
  test_support::AnswerNextModal<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
  EXPECT_EQ(QtFileDialogService().SaveFile({"Save", {{"CSV Files", "*.csv"}}, dir_ / "run.csv"}), std::nullopt);
}

}  // namespace

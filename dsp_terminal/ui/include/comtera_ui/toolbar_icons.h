#pragma once
// The program's own toolbar pictures, drawn at run time (30 x 30 buttons).
#include <QIcon>

namespace comtera_ui {

enum class CommandIconKind {
  kSelectFile,
  kPortSettings,
  kRamViaCom,
  kFlashViaCom,
  kRamViaLpt,
  kSymbolData,
  kBinaryData,
  kOptions,
  kHelp,
  kAbout,
  kBoard,
};

QIcon CommandIcon(CommandIconKind kind);
QIcon ProgramIcon();

}  // namespace comtera_ui

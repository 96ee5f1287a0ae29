#pragma once
// The program's own toolbar pictures, drawn at run time (30 x 30 buttons).
#include <QIcon>

#include "comtera/graph/graph_menu.h"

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
// The Graph menu's buttons: a plot with what the command does to it.
QIcon GraphCommandIcon(comtera::GraphCommand command);
QIcon ProgramIcon();

}  // namespace comtera_ui

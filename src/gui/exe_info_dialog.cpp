/*
 * Builds a modal dialog with a fixed text and one button that accepts it.
 */
#include "gui/exe_info_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaret {

ExeInfoDialog::ExeInfoDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("TFRM_EXE_INFO");
  setWindowTitle("Game executable");
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel(
      "The terrain is installed into the game's theater files and works with every game executable that reads "
      "the theater's six terrain levels. The executable itself is not changed.",
      this);
  text->setWordWrap(true);
  text->setMinimumWidth(320);
  layout->addWidget(text);
  ok_ = new QPushButton("&OK", this);
  ok_->setObjectName("BTN_OK");
  // The default button also answers the Enter key.
  ok_->setDefault(true);
  layout->addWidget(ok_, 0, Qt::AlignRight);
  // accept() hides the dialog without deleting it, so the owner can show the same object again.
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace tessaret

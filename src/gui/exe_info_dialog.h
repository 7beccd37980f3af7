// TFRM_EXE_INFO: the information dialog about game executable versions,
// with one "&OK" button that closes it.
#pragma once

#include <QDialog>

class QPushButton;

namespace tessaret {

class ExeInfoDialog : public QDialog {
 public:
  explicit ExeInfoDialog(QWidget* parent = nullptr);
  QPushButton* okButton() const { return ok_; }

 private:
  QPushButton* ok_;
};

}  // namespace tessaret

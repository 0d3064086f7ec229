#include "browser/tdrivecombobox.h"

TDriveComboBox::TDriveComboBox(QWidget* parent) : QComboBox(parent) {}

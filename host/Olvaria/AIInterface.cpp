// Out-of-line members of the AI-module interfaces, so their vtables and moc output live in one
// library.
#include "Olvaria/AIInterface.h"

namespace Olvaria {

IAIInterface::~IAIInterface() = default;

IAIWidget::IAIWidget(QWidget* parent) : QWidget(parent) {}

IAIWidget::~IAIWidget() = default;

void IAIWidget::saveState() {}
void IAIWidget::readState() {}
void IAIWidget::onConfigBtnClicked() {}
void IAIWidget::onMinmumBtnClicked() {}
void IAIWidget::onCloseBtnClicked() {}

} // namespace Olvaria

/*
 * Only passes the parent on to QWidget; the controller adds no state.
 */
#include "toolkit/AutoLayoutViewController.hpp"

namespace tidemark {

AutoLayoutViewController::AutoLayoutViewController(QWidget* parent)
    : QWidget(parent)
{
}

} // namespace tidemark

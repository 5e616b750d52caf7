#pragma once

#include <QWidget>

namespace tidemark {

// The application's base for hosting views: a plain, empty container built in code, into
// which views are laid with layouts.
class AutoLayoutViewController : public QWidget {
    Q_OBJECT
public:
    explicit AutoLayoutViewController(QWidget* parent = nullptr);
    // The controller's view: the container itself.
    QWidget* view() { return this; }
};

} // namespace tidemark

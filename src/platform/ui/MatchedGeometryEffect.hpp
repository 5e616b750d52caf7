#pragma once

#include "platform/reactive/Cancellable.hpp"
#include "platform/ui/MatchedGeometryNamespace.hpp"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <string>

namespace tidemark {

// Ties a widget to an id of a namespace: a source publishes its frame whenever it moves,
// resizes or is shown, and withdraws when hidden; a follower takes the frame published there
// (mapped into its parent). Owned by the widget.
class MatchedGeometryEffect final : public QObject {
public:
    MatchedGeometryEffect(
        QWidget* widget, MatchedGeometryNamespace space, std::string id, bool isSource = true);
    ~MatchedGeometryEffect() override;

    bool isSource() const { return m_isSource; }
    const std::string& id() const { return m_id; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void publish();
    void follow(const Rect& frame);

    QPointer<QWidget> m_widget;
    MatchedGeometryNamespace m_space;
    std::string m_id;
    bool m_isSource;
    rx::Cancellable m_following;
};

} // namespace tidemark

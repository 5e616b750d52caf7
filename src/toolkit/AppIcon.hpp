#pragma once

#include "toolkit/AssetCatalog.hpp"

#include <QIcon>
#include <QWidget>

#include <optional>

namespace tidemark {

// The application's own icon inside its windows (the about view, the first pages of the
// onboarding and what's-new windows): the catalog's "AppIcon", stretched to whatever frame it
// is given (it keeps no aspect ratio of its own). Where the catalog has no such image it draws
// nothing and takes no space.
class AppIcon final : public QWidget {
    Q_OBJECT
public:
    explicit AppIcon(const AssetCatalog& catalog = AssetCatalog::main(), QWidget* parent = nullptr);

    bool hasImage() const { return m_image.has_value(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QIcon> m_image;
};

} // namespace tidemark

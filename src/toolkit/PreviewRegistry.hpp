#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace tidemark {

// Every view registers the states it can be seen in, and the preview program (tidemark-
// previews) renders each state, in each variant of UIElementPreview, to PNG files and one
// index.html. A library with views exports one function `void register…Previews(
// PreviewRegistry&)` that adds its providers, and the program calls each such function (a
// plain call, so static linking keeps every registration).

// One state of a view: `make` builds a fresh view in that state (the caller owns it).
struct PreviewState {
    std::string name;
    std::function<QWidget*()> make;
};

// The states of one view (or one preview of the design), under one name.
struct PreviewProvider {
    std::string name;
    std::vector<PreviewState> states;
};

class PreviewRegistry {
public:
    void add(PreviewProvider provider) { m_providers.push_back(std::move(provider)); }
    const std::vector<PreviewProvider>& providers() const { return m_providers; }

private:
    std::vector<PreviewProvider> m_providers;
};

} // namespace tidemark

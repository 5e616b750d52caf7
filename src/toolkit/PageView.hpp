#pragma once

#include "core/Store.hpp"
#include "platform/reactive/Scheduler.hpp"
#include "toolkit/ALPageController.hpp"

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tidemark {

// Pages through views chosen by a value of any hashable type: `arrangedSelection` orders the
// values, each value's view comes from the content given when the view is made, keyed by the
// decimal text of the value's hash (so two values with the same hash share one view, the one
// that came later). A value without a view shows an empty page. Like PageControllerView, an
// update slides to the bound selection on the next turn of the main queue and a swipe writes
// its page's value back; a selection that is not among the arranged values is ignored.
template <class T> class PageView : public ALPageController {
public:
    PageView(Binding<T> selection, bool enableSwipe, std::vector<T> arrangedSelection,
        const std::vector<std::pair<T, QWidget*>>& selectionContent, QWidget* parent = nullptr,
        FrameClock* clock = nullptr)
        : ALPageController(parent, clock)
        , m_parentSelection(selection)
    {
        for (const auto& [value, widget] : selectionContent) {
            adoptPage(widget);
            m_controllers[identifier(value)] = widget;
        }
        setEnableSwipe(enableSwipe);
        m_arranged = std::move(arrangedSelection);
        applyArrangement();
        update(std::move(selection), enableSwipe, m_arranged);
    }

    // A new value of the view. The arranged values may change; the views of the pages stay
    // those given when it was made.
    void update(Binding<T> selection, bool enableSwipe, const std::vector<T>& arrangedSelection)
    {
        if (arrangedSelection != m_arranged) {
            m_arranged = arrangedSelection;
            applyArrangement();
        }
        setEnableSwipe(enableSwipe);
        m_selection = std::move(selection);
        rx::mainQueue().post([self = QPointer<ALPageController>(this), selection = m_selection,
                                 arranged = m_arranged] {
            if (!self || self->isLiveTransitioning() || !selection.get)
                return;
            const T current = selection.get();
            const auto found = std::find(arranged.begin(), arranged.end(), current);
            if (found == arranged.end())
                return;
            self->animateToIndex(int(found - arranged.begin()));
        });
    }

    const std::vector<T>& arrangedObjects() const { return m_arranged; }

    // A page's identifier: the decimal text of its value's hash, stable within one run.
    static std::string identifier(const T& value)
    {
        return std::to_string(static_cast<long long>(std::hash<T> {}(value)));
    }

protected:
    void didTransitionToIndex(int index) override
    {
        if (index < 0 || index >= int(m_arranged.size()))
            return;
        rx::mainQueue().post([self = QPointer<ALPageController>(this),
                                 selection = m_parentSelection, value = m_arranged[index]] {
            if (self && selection.set)
                selection.set(value);
        });
    }

private:
    void applyArrangement()
    {
        std::vector<QWidget*> pages;
        pages.reserve(m_arranged.size());
        for (const T& value : m_arranged) {
            const auto found = m_controllers.find(identifier(value));
            pages.push_back(found != m_controllers.end() ? found->second.data() : nullptr);
        }
        setPages(std::move(pages));
    }

    Binding<T> m_parentSelection;
    Binding<T> m_selection;
    std::vector<T> m_arranged;
    std::map<std::string, QPointer<QWidget>> m_controllers;
};

} // namespace tidemark

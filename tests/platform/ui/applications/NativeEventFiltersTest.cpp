// The native event filters the program installs live as long as the application they were
// installed on, and no longer: each case here makes its own applications, one after another.

#include "platform/ui/NativeEventFilters.hpp"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace tidemark {
namespace {

// What became of one filter: the events it saw, and whether it was deleted.
struct Fate {
    int seen = 0;
    bool deleted = false;
};

class Counting final : public QAbstractNativeEventFilter {
public:
    explicit Counting(Fate& fate)
        : m_fate(fate)
    {
    }
    ~Counting() override { m_fate.deleted = true; }
    bool nativeEventFilter(const QByteArray&, void*, qintptr*) override
    {
        ++m_fate.seen;
        return false;
    }

private:
    Fate& m_fate;
};

// Another type: the application keeps one filter of each.
class Other final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray&, void*, qintptr*) override { return false; }
};

class NativeEventFilters : public testing::Test {
protected:
    void start() { m_application.emplace(m_argc, m_argv); }
    void end() { m_application.reset(); }

    // One made-up event through the filters of the running application.
    static void dispatch()
    {
        qintptr result = 0;
        QAbstractEventDispatcher::instance()->filterNativeEvent("made_up_event", nullptr, &result);
    }

private:
    int m_argc = 1;
    char m_name[5] = "test";
    char* m_argv[2] = { m_name, nullptr };
    std::optional<QCoreApplication> m_application;
};

TEST_F(NativeEventFilters, AnApplicationHoldsOneFilterOfEachTypeUntilItGoes)
{
    Fate first;
    int made = 0;
    const auto make = [&](Fate& fate) {
        return [&] {
            ++made;
            return std::make_unique<Counting>(fate);
        };
    };
    EXPECT_EQ(installFilterOnce<Counting>(make(first)), nullptr) << "no application yet";
    EXPECT_EQ(made, 0);

    start();
    EXPECT_EQ(installedFilter<Counting>(), nullptr);
    Counting* installed = installFilterOnce<Counting>(make(first));
    ASSERT_NE(installed, nullptr);
    Fate unused;
    // A second install of the same watch finds the first: no second filter sees the events.
    EXPECT_EQ(installFilterOnce<Counting>(make(unused)), installed);
    EXPECT_EQ(installedFilter<Counting>(), installed);
    EXPECT_EQ(made, 1);
    EXPECT_NE(installFilterOnce<Other>([] { return std::make_unique<Other>(); }), nullptr);
    EXPECT_EQ(installedFilter<Counting>(), installed) << "one of each type";
    dispatch();
    EXPECT_EQ(first.seen, 1);
    EXPECT_FALSE(first.deleted);

    // The filter goes with its application, and the next application starts without one.
    end();
    EXPECT_TRUE(first.deleted);
    start();
    EXPECT_EQ(installedFilter<Counting>(), nullptr);
    Fate second;
    ASSERT_NE(installFilterOnce<Counting>(make(second)), nullptr);
    EXPECT_EQ(made, 2);
    dispatch();
    EXPECT_EQ(second.seen, 1);
    EXPECT_EQ(first.seen, 1) << "the first application's filter saw the second's event";
    end();
    EXPECT_TRUE(second.deleted);
    EXPECT_FALSE(unused.deleted) << "nothing was made for it";
}

TEST_F(NativeEventFilters, AFilterNotMadeIsAskedForAgain)
{
    start();
    // Where the filter cannot be made (the server lacks what it needs), nothing is installed,
    // and the next ask tries again.
    EXPECT_EQ(installFilterOnce<Other>([] { return std::unique_ptr<Other>(); }), nullptr);
    EXPECT_EQ(installedFilter<Other>(), nullptr);
    EXPECT_NE(installFilterOnce<Other>([] { return std::make_unique<Other>(); }), nullptr);
    end();
}

TEST_F(NativeEventFilters, AHandlesFilterGoesWithTheHandleOrTheApplicationWhicheverGoesFirst)
{
    struct Case {
        const char* name;
        bool applicationFirst;
    };
    for (const Case& c :
        { Case { "the handle goes first", false }, Case { "the application goes first", true } }) {
        SCOPED_TRACE(c.name);
        start();
        Fate fate;
        std::optional<InstalledFilter> handle;
        handle.emplace(std::make_unique<Counting>(fate));
        ASSERT_TRUE(*handle);
        // Filters of their own are not looked up by type.
        EXPECT_EQ(installedFilter<Counting>(), nullptr);
        dispatch();
        EXPECT_EQ(fate.seen, 1);
        // Moved, it is still the one filter.
        InstalledFilter moved = std::move(*handle);
        EXPECT_FALSE(*handle);
        handle.reset();
        EXPECT_FALSE(fate.deleted);
        dispatch();
        EXPECT_EQ(fate.seen, 2);
        if (c.applicationFirst) {
            end();
            EXPECT_TRUE(fate.deleted);
            EXPECT_FALSE(moved);
            moved.reset();
        } else {
            moved.reset();
            EXPECT_TRUE(fate.deleted);
            dispatch();
            EXPECT_EQ(fate.seen, 2) << "a removed filter saw an event";
            end();
        }
    }
    // Without an application nothing is installed.
    Fate fate;
    const InstalledFilter none(std::make_unique<Counting>(fate));
    EXPECT_FALSE(none);
    EXPECT_TRUE(fate.deleted);
}

} // namespace
} // namespace tidemark

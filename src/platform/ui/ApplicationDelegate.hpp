#pragma once

namespace tidemark {

// Told of the application's life. Every method has an empty default.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual void applicationWillFinishLaunching() { }
    virtual void applicationDidFinishLaunching() { }
    // Answer false to keep running when asked to terminate.
    virtual bool applicationShouldTerminate() { return true; }
    virtual void applicationWillTerminate() { }
    virtual void applicationDidBecomeActive() { }
    virtual void applicationDidResignActive() { }
};

} // namespace tidemark

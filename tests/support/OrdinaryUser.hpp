#pragma once

#include <functional>
#include <optional>
#include <string>

#include <sys/types.h>

// Parts of a test that must run as an ordinary user. Root passes every file mode: a folder the
// user can't write, or a file another user can read, looks the same to it as any other. Where
// the test runs as root, such a part runs in a child process that took an ordinary user's
// identity first; elsewhere the test runs as an ordinary user already, and the part runs in a
// child as that user.
namespace tidemark::test {

struct OrdinaryUser {
    uid_t uid = 0;
    gid_t gid = 0;
};

// The user a part of a test runs as: nobody (65534) where the test runs as root, else the
// test's own user.
OrdinaryUser ordinaryUser();
// A second ordinary user, not the first: one with no account (65532) where the test runs as
// root; none elsewhere, where the test can take no other identity.
std::optional<OrdinaryUser> secondOrdinaryUser();
// Whether the test runs as root (and so can take another user's identity).
bool runsAsRoot();

// Runs `body` in a child process as `user` (its groups dropped, its real, effective and saved
// identities set), and returns what `body` returned there: empty where all went as expected,
// else what failed, in words. A child that did not end by returning (a crash, a signal, an
// identity it could not take) answers with what happened to it. The child is made by fork():
// `body` must not wait for another thread of the test program.
std::string runAs(const OrdinaryUser& user, const std::function<std::string()>& body);
inline std::string runAsOrdinaryUser(const std::function<std::string()>& body)
{
    return runAs(ordinaryUser(), body);
}

} // namespace tidemark::test

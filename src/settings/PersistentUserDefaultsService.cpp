/*
 * Helpers behind the JSON settings store. deepMerging completes a stored object with the default
 * keys it lacks, at every depth. salvage rebuilds a value that failed to decode: it starts from
 * the defaults and copies stored parts in one at a time, keeping each only while the whole still
 * decodes, and records the rest. setAsideKey names the companion key where those unreadable parts
 * are copied. notSavedError turns a refused write into an error the person can read.
 */
#include "settings/PersistentUserDefaultsService.hpp"

#include "core/PlaceProblems.hpp"
#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/StringTables.hpp"
#include "platform/foundation/XdgPlaces.hpp"

namespace tidemark {

Error notSavedError(const std::string& detail, const UserDefaultsError& problem)
{
    const char* lead = "settings_not_kept_failure_phrase %@";
    // A read-only file is named itself, together with the application; every other kind is
    // described from the file's folder and the system errno.
    if (problem.kind == UserDefaultsError::Kind::readOnlyFile) {
        return Error(detail,
            localized("Settings", lead,
                localized("Settings", "settings_file_read_only_failure_label %@ %@",
                    XdgPlaces().shown(problem.path), AppInfo::name())));
    }
    return placeError(detail, lead, problem.path.parent_path(), problem.systemErrno);
}

nlohmann::json deepMerging(const nlohmann::json& stored, const nlohmann::json& defaults)
{
    // When either side is not an object, the stored value wins unchanged, so a stored array or
    // number is never replaced here.
    if (!stored.is_object() || !defaults.is_object())
        return stored;
    nlohmann::json result = stored;
    for (const auto& [key, value] : defaults.items()) {
        auto found = result.find(key);
        // Example: stored {"a":1,"b":{"x":2}} with defaults {"a":0,"b":{"x":0,"y":3},"c":4} gives
        // {"a":1,"b":{"x":2,"y":3},"c":4}. A present key of another kind stays as stored.
        if (found == result.end())
            result[key] = value;
        else if (found->is_object() && value.is_object())
            *found = deepMerging(*found, value);
    }
    return result;
}

namespace {

void salvageInto(nlohmann::json& working, const nlohmann::json::json_pointer& at,
    const std::string& path, const nlohmann::json& stored, const nlohmann::json& defaults,
    const std::function<bool(const nlohmann::json&)>& decodes, SalvagedValue& result)
{
    // Stored keys are tried in order against the whole working value, so each accepted part
    // changes what later parts are checked against.
    for (const auto& [key, storedPart] : stored.items()) {
        auto pointer = at / key;
        auto keyPath = path.empty() ? key : path + "." + key;
        auto defaultPart = defaults.find(key);
        // The trial runs on a copy, so a part that fails leaves the working value untouched.
        auto candidate = working;
        candidate[pointer] = storedPart;
        if (decodes(candidate)) {
            working = std::move(candidate);
        } else if (defaultPart != defaults.end() && storedPart.is_object()
            && defaultPart->is_object()) {
            salvageInto(working, pointer, keyPath, storedPart, *defaultPart, decodes, result);
        } else {
            // The default's part stays in place. If the default has none, the key stays absent.
            result.setAside.emplace_back(keyPath, storedPart);
        }
    }
}

} // namespace

SalvagedValue salvage(const nlohmann::json& stored, const nlohmann::json& defaults,
    const std::function<bool(const nlohmann::json&)>& decodes)
{
    SalvagedValue result { defaults, {} };
    // A non-object is set aside whole under the empty path, and the defaults are used.
    if (!stored.is_object() || !defaults.is_object()) {
        result.setAside.emplace_back("", stored);
        return result;
    }
    salvageInto(result.json, nlohmann::json::json_pointer(), "", stored, defaults, decodes, result);
    return result;
}

std::string setAsideKey(const std::string& key)
{
    // Example: "menubar" gives "menubar.unreadable".
    return key + ".unreadable";
}

} // namespace tidemark

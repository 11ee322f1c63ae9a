// The device steps: start and stop, login, liveness and the catalogue.
#include "tools/zvhost/host_steps.h"

#include <ctime>
#include <vector>

#include "tools/zvhost/gbk_text.h"
#include "tools/zvhost/step_words.h"

namespace zvhost {

namespace {

constexpr std::uint32_t firstCatalogueCapacity = 16 * 1024;
constexpr std::uint32_t largestCatalogueCapacity = 64 * 1024 * 1024;

std::string padded(const std::string& text, std::size_t columns, std::size_t width) {
    return text + std::string(width > columns ? width - columns : 0, ' ');
}

}  // namespace

std::string localText(std::uint32_t seconds) {
    const std::time_t moment = static_cast<std::time_t>(seconds);
    const std::tm* local = std::localtime(&moment);
    if (local == nullptr) return std::to_string(seconds);
    char text[32] = {};
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", local);
    return text;
}

void HostSteps::start() {
    const int started = api.init();
    if (!show(report, "net_init()", started, alwaysZero(started))) fail(exitStepFailed);
    const char* tag = api.vendorGet();
    const bool ok = tag != nullptr && std::string(tag) == "zv";
    report.step(ok, "net_vendorGet()", tag != nullptr ? quoted(tag) : "null",
                ok ? "the vendor tag; device addresses begin \"zv://\""
                   : "not the expected vendor tag \"zv\"");
    if (!ok) fail(exitStepFailed);
}

void HostSteps::stop() {
    const int result = api.uninit();
    show(report, "net_uninit()", result, std::optional<Truth>(truth(result)));
}

ZvDeviceLogin* HostSteps::login(const std::string& address, const std::string& user,
                                const std::string& password) {
    ZvDeviceLogin* login = api.login(address.c_str(), user.c_str(), password.c_str());
    const Opened meaning = login != nullptr ? Opened::record : Opened::null;
    report.step(succeeded(meaning),
                "net_login(" + quoted(address) + ", " + quoted(user) + ", password)",
                handleText(login),
                login != nullptr ? std::string("logged in; ") + words(meaning)
                                 : std::string("the device refused the login: wrong user or "
                                               "password, or no device answers there"));
    if (login == nullptr) fail(exitLoginRefused);
    return login;
}

void HostSteps::hello(ZvDeviceLogin* login) {
    const int result = api.hello(login);
    const auto meaning = zeroOrMinusOne(result);
    const bool ok = meaning && succeeded(*meaning);
    report.step(ok, "net_hello(login)", std::to_string(result),
                ok ? "the device answers" : "the device does not answer its work-state query");
    if (!ok) fail(exitStepFailed);
}

void HostSteps::logout(ZvDeviceLogin* login) {
    api.logout(login);
    report.step(true, "net_logout(login)", "no result", "logged out; the record is freed");
}

std::optional<std::string> HostSteps::catalogueText(ZvDeviceLogin* login) {
    std::vector<char> buffer(firstCatalogueCapacity);
    while (true) {
        std::uint32_t length = 0;
        const auto capacity = static_cast<std::uint32_t>(buffer.size());
        const int result = api.deviceQuery(login, 0, 0, 0, buffer.data(), capacity, &length);
        const std::string call =
            "net_deviceQuery(login, buffer of " + std::to_string(capacity) + " bytes)";
        const auto meaning = query(result);
        if (meaning == Query::bufferTooSmall && capacity < largestCatalogueCapacity) {
            report.step(true, call, std::to_string(result),
                        std::string(words(*meaning)) + "; trying a larger one");
            buffer.resize(static_cast<std::size_t>(capacity) * 4);
            continue;
        }
        if (!show(report, call, result, meaning)) {
            fail(exitStepFailed);
            return std::nullopt;
        }
        if (length > capacity) {
            report.step(false, call, std::to_string(result),
                        "the length it gave is larger than the buffer");
            fail(exitStepFailed);
            return std::nullopt;
        }
        report.detail(std::to_string(length) + " bytes of catalogue text");
        return std::string(buffer.data(), length);
    }
}

std::optional<Catalogue> HostSteps::catalogue(const std::string& text) {
    std::string error;
    auto parsed = parseCatalogue(text, error);
    if (!parsed) {
        report.step(false, "reading the catalogue text", "not a catalogue", error);
        fail(exitStepFailed);
    }
    return parsed;
}

void HostSteps::printCatalogue(const Catalogue& catalogue) {
    report.detail("count " + std::to_string(catalogue.count) + ", " +
                  std::to_string(catalogue.rows.size()) + " rows (names converted from GBK)");
    const char* headings[] = {"id", "channel", "name", "ip", "enabled", "dome", "protocol"};
    const std::size_t widths[] = {6, 8, 10, 17, 8, 5, 8};
    std::string line;
    for (std::size_t i = 0; i < 7; ++i)
        line += padded(headings[i], std::string(headings[i]).size(), widths[i]);
    report.detail(line);
    for (const CatalogueRow& row : catalogue.rows) {
        const std::string cells[] = {std::to_string(row.id),      std::to_string(row.channel),
                                     gbkForDisplay(row.name),     row.ip,
                                     std::to_string(row.enabled), std::to_string(row.dome),
                                     std::to_string(row.protocol)};
        const std::size_t columns[] = {cells[0].size(), cells[1].size(), gbkColumns(row.name),
                                       cells[3].size(), cells[4].size(), cells[5].size(),
                                       cells[6].size()};
        line.clear();
        for (std::size_t i = 0; i < 7; ++i) line += padded(cells[i], columns[i], widths[i]);
        report.detail(line);
    }
    if (catalogue.count != static_cast<long long>(catalogue.rows.size())) {
        report.step(false, "catalogue rows", std::to_string(catalogue.rows.size()),
                    "the row count differs from \"count\"");
        fail(exitStepFailed);
    }
}

}  // namespace zvhost

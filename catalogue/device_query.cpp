#include "catalogue/device_query.h"

#include <array>
#include <cstring>
#include <limits>
#include <string_view>

#include "catalogue/channel_name.h"
#include "core/log/field_log.h"
#include "core/sdk/network_calls.h"
#include "xmlrpc/rpc_value.h"

namespace zv {

namespace {

using ChannelConfig = std::array<unsigned char, sdk::channelConfigSize>;

std::uint32_t channelBase(const ChannelConfig& config) {
    std::uint32_t base = 0;
    std::memcpy(&base, config.data() + sdk::channelConfigBaseOffset, sizeof(base));
    return base;
}

// Entry i of the device table, read at its fixed place whatever the row count,
// as 1.0 did, so that each row carries the text hosts saw for it. A text that
// would run past the record stops at its end, and an entry that starts past
// it is empty.
std::string_view channelAddress(const ChannelConfig& config, std::int32_t i) {
    const std::size_t offset =
        sdk::channelConfigTableOffset + sdk::channelConfigEntrySize * static_cast<std::size_t>(i);
    if (offset >= config.size()) return {};
    const auto* begin = reinterpret_cast<const char*>(config.data() + offset);
    const std::size_t room = config.size() - offset;
    const void* end = std::memchr(begin, '\0', room);
    const std::size_t size =
        end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - begin) : room;
    return std::string_view(begin, size);
}

// The login's handle as the host holds it.
std::int32_t dockIdOf(const DeviceLogin& login) { return static_cast<std::int32_t>(login.handle); }

// A row's members, in name order, with their keys.
namespace rowMembers {
constexpr XmlRpc::MemberName channel{"channel"};
constexpr XmlRpc::MemberName code{"code"};
constexpr XmlRpc::MemberName dockId{"dockId"};
constexpr XmlRpc::MemberName dome{"dome"};
constexpr XmlRpc::MemberName enabled{"enabled"};
constexpr XmlRpc::MemberName id{"id"};
constexpr XmlRpc::MemberName ip{"ip"};
constexpr XmlRpc::MemberName lable{"lable"};
constexpr XmlRpc::MemberName name{"name"};
constexpr XmlRpc::MemberName protocol{"protocol"};
}  // namespace rowMembers

void addRow(XmlRpc::RpcValue& row, std::int32_t i, std::uint32_t base, std::int32_t dockId,
            const ChannelConfig& config) {
    char name[channelNameMaxSize];
    const std::size_t nameSize = writeChannelName(name, i + 1);
    const auto id = static_cast<std::int32_t>(base + static_cast<std::uint32_t>(i));
    // In name order, so that each member goes at the end of the row's index,
    // and each value made in its place.
    row.member(rowMembers::channel).setInt(i + 1);
    row.member(rowMembers::code).setText("");
    row.member(rowMembers::dockId).setInt(dockId);
    row.member(rowMembers::dome).setInt(1);
    row.member(rowMembers::enabled).setInt(1);
    row.member(rowMembers::id).setInt(id);
    row.member(rowMembers::ip).setText(channelAddress(config, i));
    row.member(rowMembers::lable).setInt(i + 1);  // 1.0's spelling: hosts look the member up by it
    row.member(rowMembers::name).setText(std::string_view(name, nameSize));
    row.member(rowMembers::protocol).setInt(0);
}

}  // namespace

int queryDevice(const DeviceLogin& login, char* buffer, std::uint32_t capacity,
                std::uint32_t* length) {
    XmlRpc::RpcValue root;
    const std::int32_t count = login.channelCount;

    ChannelConfig config{};  // zero-filled: no byte the SDK leaves alone is indeterminate
    std::uint32_t returned = 0;
    if (!sdk::getConfig(login.sdkUserId, sdk::channelConfigCommand, 0, config.data(),
                        static_cast<std::uint32_t>(config.size()), returned, "returns -1"))
        return ZV_FAILED;

    if (count > 0) {
        const std::uint32_t base = channelBase(config);
        const std::int32_t dockId = dockIdOf(login);
        XmlRpc::RpcValue& rows = root.member("rows");
        rows.ensureElements(count);  // one allocation for the whole array
        for (std::int32_t i = 0; i < count; ++i) addRow(rows.element(i), i, base, dockId, config);
    }
    root.member("count") = XmlRpc::RpcValue(count);

    // Counted first and written straight into the host's buffer only when
    // it fits. The writing allocates nothing, so the buffer is either left
    // alone or gets the whole text.
    // A count of the largest size stands for any longer text (32 bits).
    const std::size_t size = root.xmlTextLength();
    if (size > capacity || size == std::numeric_limits<std::size_t>::max()) {
        log::info() << "the catalogue text of " << size << " bytes does not fit the buffer of "
                    << capacity << " bytes: returns 1, the buffer is untouched";
        return ZV_BUFFER_TOO_SMALL;
    }
    root.writeXmlText(buffer);
    if (length != nullptr) *length = static_cast<std::uint32_t>(size);
    return ZV_DONE;
}

}  // namespace zv

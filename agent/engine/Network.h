#pragma once

// The networks as a type, for the code that dispatches on them; their names (registry keys,
// record values, display texts) are those of agent/accounts/Networks.h, in the same order.

#include "agent/accounts/Networks.h"

#include <QString>

#include <array>
#include <optional>

namespace Engine {

enum class Network { Facebook, LinkedIn, Twitter, GooglePlus };

inline constexpr std::array<Network, 4> kAllNetworks
    = { Network::Facebook, Network::LinkedIn, Network::Twitter, Network::GooglePlus };

inline QString NetworkName(Network network)
{
    return Networks::Name(static_cast<std::size_t>(network));
}

// The network of an exact name ("Facebook"); nothing for any other text, which callers must
// treat as an error rather than guess a network.
inline std::optional<Network> ParseNetwork(const QString& name)
{
    const int index = Networks::IndexOf(name);
    if (index < 0 || index >= int(kAllNetworks.size()))
        return std::nullopt;
    return kAllNetworks[std::size_t(index)];
}

} // namespace Engine

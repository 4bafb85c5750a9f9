// Base64 (RFC 4648, with padding) for the byte arrays the extras carry. Decoding refuses
// anything but the alphabet and correct padding.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vornelle {

std::string EncodeBase64(const std::uint8_t* bytes, std::size_t size);
// False for a text that is not canonical base64 or would decode to more than `limit` bytes.
bool DecodeBase64(std::string_view text, std::size_t limit, std::vector<std::uint8_t>& bytes);

}  // namespace vornelle

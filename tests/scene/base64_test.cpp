// Base64 of the extras against the plain codec it replaced (one character at a time, kept
// here as the measure): the same text for every byte array, and the same verdict and bytes
// for every text, canonical or not.
#include "scene/base64.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vornelle {
namespace {

// The position of a letter is its 6-bit value: PlainEncode indexes the table and PlainValue
// searches it.
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Stops at 64, so the terminating zero is no letter. '=' gives -1 too, which is why PlainDecode
// must test for padding first.
int PlainValue(char c) {
  for (int i = 0; i < 64; ++i)
    if (kLetters[i] == c) return i;
  return -1;
}

// Takes three bytes at a time as a 24-bit number and writes it as four letters, highest six bits
// first. One byte left over, 0x4D, becomes w = 0x4D0000: w >> 18 is 19 'T', the next six bits are
// 16 'Q', so the text is "TQ==".
std::string PlainEncode(const std::vector<std::uint8_t>& b) {
  std::string out;
  std::size_t i = 0;
  for (; i + 3 <= b.size(); i += 3) {
    const std::uint32_t w = static_cast<std::uint32_t>(b[i] << 16 | b[i + 1] << 8 | b[i + 2]);
    for (int k = 3; k >= 0; --k) out += kLetters[(w >> (6 * k)) & 63];
  }
  if (b.size() - i == 1) {
    const std::uint32_t w = static_cast<std::uint32_t>(b[i] << 16);
    out += kLetters[w >> 18];
    out += kLetters[(w >> 12) & 63];
    out += "==";
  } else if (b.size() - i == 2) {
    const std::uint32_t w = static_cast<std::uint32_t>(b[i] << 16 | b[i + 1] << 8);
    out += kLetters[w >> 18];
    out += kLetters[(w >> 12) & 63];
    out += kLetters[(w >> 6) & 63];
    out += '=';
  }
  return out;
}

// The limit counts decoded bytes and is checked before any is produced; every refusal leaves bytes
// empty. Unused bits under the padding are not checked, so "TR==" gives 0x4D just as "TQ==" does.
bool PlainDecode(const std::string& text, std::size_t limit, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  if (text.size() % 4 != 0) return false;
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=')
    padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
  // Cannot go below zero: padding is counted only in a non-empty text, which has at least four
  // characters here. "TQ==" gives 3 - 2 = 1.
  const std::size_t n = text.size() / 4 * 3 - padding;
  if (n > limit) return false;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int v[4];
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + k];
      // Only the counted padding at the very end passes. In "A=A=" padding is 1, so the '=' at k =
      // 1 goes to PlainValue and is refused.
      if (c == '=' && last && k >= 4 - static_cast<int>(padding)) {
        v[k] = 0;
      } else if ((v[k] = PlainValue(c)) < 0) {
        bytes.clear();
        return false;
      }
    }
    const std::uint32_t w = static_cast<std::uint32_t>(v[0] << 18 | v[1] << 12 | v[2] << 6 | v[3]);
    bytes.push_back(static_cast<std::uint8_t>(w >> 16));
    if (!last || padding < 2) bytes.push_back(static_cast<std::uint8_t>(w >> 8));
    if (!last || padding < 1) bytes.push_back(static_cast<std::uint8_t>(w));
  }
  return true;
}

TEST(Base64, EncodesEveryLengthAsThePlainCodec) {
  std::mt19937 random(7);
  for (std::size_t size = 0; size < 200; ++size)
    for (int trial = 0; trial < 5; ++trial) {
      std::vector<std::uint8_t> b(size);
      for (std::uint8_t& x : b) x = static_cast<std::uint8_t>(random());
      const std::string text = EncodeBase64(b.data(), b.size());
      ASSERT_EQ(text, PlainEncode(b)) << size;
      std::vector<std::uint8_t> back;
      // The limit is exactly the decoded size, so a limit that is just met has to be accepted.
      ASSERT_TRUE(DecodeBase64(text, size, back)) << size;
      ASSERT_EQ(back, b) << size;
    }
}

TEST(Base64, DecodesEveryTextAsThePlainCodec) {
  // Texts of the alphabet, padding in every place and letters outside the alphabet.
  const std::string letters = std::string(kLetters) + "====-_ .\n\x80";
  std::mt19937 random(11);
  int accepted = 0;
  for (int trial = 0; trial < 60000; ++trial) {
    const std::size_t size = random() % 18;
    std::string text(size, 'A');
    const bool mostlyValid = trial % 2 == 0;
    for (char& c : text) c = letters[random() % (mostlyValid ? 64 : letters.size())];
    // The two '=' are set independently, so some texts get one before a final letter, which both
    // codecs must refuse.
    if (mostlyValid && size >= 2 && random() % 2) text[size - 1] = '=';
    if (mostlyValid && size >= 2 && random() % 3 == 0) text[size - 2] = '=';
    const std::size_t limit = random() % 4 == 0 ? random() % 12 : 100;
    std::vector<std::uint8_t> fast, plain;
    const bool a = DecodeBase64(text, limit, fast), b = PlainDecode(text, limit, plain);
    ASSERT_EQ(a, b) << '"' << text << "\" limit " << limit;
    if (a) {
      ASSERT_EQ(fast, plain) << text;
    }
    accepted += a;
  }
  // Keeps the comparison from resting on refusals alone, where no bytes are compared.
  EXPECT_GT(accepted, 5000);
}

}  // namespace
}  // namespace vornelle

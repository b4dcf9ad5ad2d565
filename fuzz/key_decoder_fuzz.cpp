// The key decoder on arbitrary bytes at arbitrary times. The input is
// pairs: a byte the terminal sent, then how long after the one before it
// came (half milliseconds, so both sides of the 50 ms a sequence may wait
// are well covered; an odd count also lets the time pass on its own, as
// Expire). Checked as it goes: a pending sequence or answer and only that
// has a deadline, 50 ms after its last byte; nothing ends before
// its deadline; an Esc key comes only from the Esc's deadline; a byte
// that starts nothing gives its key at once; no byte gives more than
// three keys and no input more keys than bytes; the keys with their scan
// codes are the same keys, and only one without a character has a code.
// And once more for a slow typist, every byte 50 ms or more after the one
// before: then each byte is exactly one key, known in advance.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/terminal/private/key_decoder.h"
#include "fuzz/fuzz_check.h"

namespace {

using hairylark::KeyDecoder;
using hairylark::kNanosPerMilli;
using State = KeyDecoder::State;

constexpr std::int64_t kWait = KeyDecoder::kSequenceWaitNs;

void CheckDeadline(const KeyDecoder& decoder, std::int64_t last_byte_ns) {
  const std::optional<std::int64_t> deadline = decoder.Deadline();
  FUZZ_CHECK(deadline.has_value() ==
             (decoder.CurrentState() != State::kGround || decoder.ReadingAnswer()));
  FUZZ_CHECK(!deadline || *deadline == last_byte_ns + kWait);
}

// The key a byte alone gives, when nothing comes for a long while after it.
std::uint8_t KeyOfLoneByte(std::uint8_t byte) {
  if (byte == 0x7F) {
    return 0x08;
  }
  return byte < 0x80 ? byte : 0x00;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  KeyDecoder decoder;
  std::string keys;
  // The same bytes at the same times, with the keys' scan codes.
  KeyDecoder scanning;
  std::vector<hairylark::PcKey> scanned;
  std::int64_t now_ns = 0;
  std::int64_t last_byte_ns = 0;
  std::size_t bytes = 0;
  for (std::size_t at = 0; at + 1 < size; at += 2) {
    const std::uint8_t byte = data[at];
    const int gap = data[at + 1];
    const std::optional<std::int64_t> deadline = decoder.Deadline();
    now_ns += gap * kNanosPerMilli / 2;
    if (gap % 2 == 1) {
      const State state = decoder.CurrentState();
      const std::size_t before = keys.size();
      decoder.Expire(now_ns, keys);
      scanning.Expire(now_ns, scanned);
      if (!deadline || now_ns < *deadline) {
        FUZZ_CHECK(keys.size() == before && decoder.CurrentState() == state);
      } else {
        FUZZ_CHECK(keys.size() <= before + 1 && decoder.CurrentState() == State::kGround &&
                   !decoder.ReadingAnswer());
      }
      CheckDeadline(decoder, last_byte_ns);
    }
    const bool fresh = !decoder.Deadline() || now_ns >= *decoder.Deadline();
    const bool expires = decoder.Deadline() && now_ns >= *decoder.Deadline();
    const bool was_escape = decoder.CurrentState() == State::kEscape;
    const std::size_t before = keys.size();
    decoder.Feed(byte, now_ns, keys);
    scanning.Feed(byte, now_ns, scanned);
    last_byte_ns = now_ns;
    ++bytes;
    const std::string_view given(keys.data() + before, keys.size() - before);
    FUZZ_CHECK(given.size() <= 3);
    if (given.find('\x1b') != std::string_view::npos) {
      FUZZ_CHECK(expires && was_escape && given.find('\x1b') == 0);
    }
    // From the ground state, a byte that starts no sequence is its key.
    const bool starts_something = byte == 0x1B || (byte >= 0xC2 && byte <= 0xF4);
    if (fresh && !starts_something) {
      FUZZ_CHECK(given.size() >= 1 &&
                 static_cast<std::uint8_t>(given.back()) == KeyOfLoneByte(byte));
    }
    CheckDeadline(decoder, last_byte_ns);
  }
  decoder.Expire(now_ns + kWait, keys);
  FUZZ_CHECK(decoder.CurrentState() == State::kGround && !decoder.ReadingAnswer() &&
             !decoder.Deadline());
  FUZZ_CHECK(keys.size() <= bytes);
  // The keys are the same either way; only a key without a character has a
  // scan code.
  scanning.Expire(now_ns + kWait, scanned);
  FUZZ_CHECK(scanned.size() == keys.size());
  for (std::size_t at = 0; at < scanned.size(); ++at) {
    FUZZ_CHECK(scanned[at].code == static_cast<std::uint8_t>(keys[at]));
    FUZZ_CHECK(scanned[at].code == 0x00 || scanned[at].scan_code == 0x00);
  }

  // The slow typist.
  KeyDecoder slow;
  std::string slow_keys;
  std::string expected;
  std::int64_t slow_ns = 0;
  for (std::size_t at = 0; at < size; at += 2) {
    slow.Feed(data[at], slow_ns, slow_keys);
    expected.push_back(static_cast<char>(KeyOfLoneByte(data[at])));
    slow_ns += kWait + data[at + 1 < size ? at + 1 : at] * kNanosPerMilli;
  }
  slow.Expire(slow_ns, slow_keys);
  FUZZ_CHECK(slow_keys == expected);
  return 0;
}

// RIFF/WAVE writer: a 44-byte header (fmt chunk with PCM, data chunk) and little-endian samples.
#include "tools/synth/Wav.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace Quillmoor::Synth {
namespace {

void Put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
// The low half goes first, so 0x01020304 is stored as 04 03 02 01.
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// Copies exactly four characters and no terminator, so a shorter name needs padding, as the
// trailing space in "fmt " does.
void PutTag(std::vector<std::uint8_t>& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

std::vector<std::uint8_t> Wav::Encode(const Audio& audio) {
    const auto channels = static_cast<std::uint32_t>(audio.channels);
    const auto rate = static_cast<std::uint32_t>(audio.sampleRate);
    const auto dataBytes = static_cast<std::uint32_t>(audio.samples.size() * 2);
    std::vector<std::uint8_t> b;
    b.reserve(44 + dataBytes);
    PutTag(b, "RIFF");
    // This size counts what follows the field itself, 44 - 8 = 36 header bytes plus the data: 100
    // samples give 200 data bytes, 236 here and a 244-byte file.
    Put32(b, 36 + dataBytes);
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, 1);  // PCM
    Put16(b, channels);
    Put32(b, rate);
    Put32(b, rate * channels * 2);
    Put16(b, channels * 2);
    Put16(b, 16);
    PutTag(b, "data");
    Put32(b, dataBytes);
    for (float s : audio.samples) {
        // Clamping comes before scaling so that the result fits 16 bits: 1.5 would otherwise
        // become 49151. The scale is symmetric, so -1.0 gives -32767, and 0.5 rounds away from
        // zero to 16384.
        const long v = std::lround(std::clamp(static_cast<double>(s), -1.0, 1.0) * 32767.0);
        Put16(b, static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(v))));
    }
    return b;
}

bool Wav::Write(const std::string& path, const Audio& audio, std::string& error) {
    const std::vector<std::uint8_t> bytes = Encode(audio);
    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = path + ": cannot write the file";
            return false;
        }
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            error = path + ": write failed";
            return false;
        }
    }
    // The block above has ended, so the stream is closed before the rename; bytes still buffered
    // in an open stream would be absent from the renamed file.
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        // The message is taken first because remove overwrites ec.
        error = path + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

// Walks the chunks from byte 12 until a data chunk follows a usable fmt chunk. A file that can't
// be opened reads as empty and fails the size test below.
bool Wav::Read(const std::string& path, Audio& audio, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Neither reader checks bounds; the callers test the size first.
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24);
    };
    auto u16 = [&](std::size_t at) { return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8); };
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
        error = path + ": not a WAV file";
        return false;
    }
    bool format = false;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id(b.begin() + static_cast<std::ptrdiff_t>(at),
                             b.begin() + static_cast<std::ptrdiff_t>(at + 4));
        const std::size_t size = u32(at + 4), body = at + 8;
        if (id == "fmt " && body + 16 <= b.size()) {
            if (u16(body) != 1 || u16(body + 14) != 16) {
                error = path + ": only 16-bit PCM is read";
                return false;
            }
            audio.channels = static_cast<int>(u16(body + 2));
            audio.sampleRate = static_cast<int>(u32(body + 4));
            // With zero channels this stays false, so later data chunks are skipped and the read
            // ends in the final error.
            format = audio.channels > 0;
        } else if (id == "data" && format) {
            // A data size running past the end of the file is cut to the bytes present, and an odd
            // last byte is dropped.
            const std::size_t end = std::min(b.size(), body + size);
            audio.samples.clear();
            // Dividing by 32768 maps -32768 to exactly -1.0, while an encoded 1.0 returns as
            // 32767/32768, about 0.99997.
            for (std::size_t k = body; k + 1 < end; k += 2)
                audio.samples.push_back(static_cast<float>(static_cast<std::int16_t>(u16(k))) / 32768.f);
            return true;
        }
        // Chunks are padded to even length: a size of 5 with its body at 20 puts the next header
        // at 26.
        at = body + size + (size & 1);
    }
    error = path + ": no fmt and data chunks";
    return false;
}

}  // namespace Quillmoor::Synth

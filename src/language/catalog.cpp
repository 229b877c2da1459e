/*
 * Turns a locale name into candidate language names, looks for a compiled catalog under each and
 * answers lookups from the one found. Find hands the files that exist to Read, which loads one
 * into data_, works out its byte order and checks the header, both tables and each string before
 * an entry is kept. Entries are offsets into data_, so Text needs no further bounds checks and a
 * moved Catalog stays valid.
 */
#include "language/catalog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "host/program_path.h"

namespace velm {
namespace {

constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::size_t kHeaderSize = 28;  // seven 32-bit words

// The whole file, or nullopt when it cannot be opened or read. Plain
// system calls: a stream would bring the C++ locale machinery into velm.
std::optional<std::string> ReadWholeFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string data;
  char block[16384];
  for (;;) {
    const ssize_t n = read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    data.append(block, static_cast<std::size_t>(n));
  }
  close(fd);
  return data;
}

bool IsC(std::string_view locale) {
  return locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C.");
}

}  // namespace

std::vector<std::string> LocaleFolders(std::string_view program) {
  const std::string folder = ProgramFolder(program);
  if (folder.empty()) return {};
  return {folder + "/share/locale", folder + "/../share/locale"};
}

std::vector<std::string> CatalogLanguages(std::string_view locale) {
  if (IsC(locale)) return {};
  // language[_territory][.codeset][@modifier]
  const std::size_t at = locale.find('@');
  // The modifier keeps its '@', so add can join the parts as they are; a name with nothing before
  // the '@' is dropped there.
  const std::string_view modifier = at == std::string_view::npos ? "" : locale.substr(at);
  const std::string_view base = locale.substr(0, at);
  const std::string_view without_codeset = base.substr(0, base.find('.'));
  const std::string_view language = without_codeset.substr(0, without_codeset.find('_'));
  std::vector<std::string> languages;
  const auto add = [&](std::string_view a, std::string_view b) {
    std::string name = std::string(a) + std::string(b);
    if (name.empty() || name.starts_with('@')) return;
    for (const std::string& known : languages) {
      if (known == name) return;
    }
    languages.push_back(std::move(name));
  };
  // Parts the locale lacks make equal names, which add keeps once: "de_DE" yields de_DE three
  // times and de twice, so the result is de_DE, de.
  add(base, modifier);
  add(without_codeset, modifier);
  add(without_codeset, "");
  add(language, modifier);
  add(language, "");
  return languages;
}

std::optional<Catalog> Catalog::Read(const std::string& path) {
  std::optional<std::string> contents = ReadWholeFile(path);
  if (!contents) return std::nullopt;
  Catalog catalog;
  catalog.data_ = std::move(*contents);
  const std::string& data = catalog.data_;
  if (data.size() < kHeaderSize) return std::nullopt;

  // The words are in the byte order of the machine that wrote the file,
  // which the magic number shows.
  const auto word_at = [&](std::size_t offset, bool swapped) -> std::uint32_t {
    std::uint32_t w = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const auto byte = static_cast<unsigned char>(data[offset + i]);
      // Unswapped, the first byte is the lowest: bytes 01 00 00 00 give 1, and swapped they give
      // 0x01000000, whatever this machine's own order.
      w |= static_cast<std::uint32_t>(byte) << (swapped ? 8 * (3 - i) : 8 * i);
    }
    return w;
  };
  bool swapped = false;
  if (word_at(0, false) != kMagic) {
    swapped = true;
    if (word_at(0, true) != kMagic) return std::nullopt;
  }
  const auto word = [&](std::size_t offset) { return word_at(offset, swapped); };
  if ((word(4) >> 16) > 1) return std::nullopt;  // a major revision this reader does not know
  const std::size_t count = word(8);
  const std::size_t originals = word(12);
  const std::size_t translations = word(16);
  const auto table_fits = [&](std::size_t table) {
    // A table entry takes 8 bytes, a size and an offset. Dividing the room left avoids an overflow
    // of count * 8: 100 bytes with a table at 28 leave 72, so at most 9 entries.
    return table <= data.size() && count <= (data.size() - table) / 8;
  };
  if (!table_fits(originals) || !table_fits(translations)) return std::nullopt;
  const auto span = [&](std::size_t table, std::size_t i) -> std::optional<Span> {
    const std::size_t size = word(table + 8 * i);
    const std::size_t offset = word(table + 8 * i + 4);
    // Each string is followed by a NUL.
    if (offset > data.size() || size >= data.size() - offset || data[offset + size] != '\0') {
      return std::nullopt;
    }
    return Span{offset, size};
  };
  catalog.entries_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto message = span(originals, i);
    const auto translation = span(translations, i);
    if (!message || !translation) return std::nullopt;
    if (message->size == 0) continue;  // the catalog's header
    catalog.entries_.push_back({*message, *translation});
  }
  return catalog;
}

std::optional<Catalog> Catalog::Find(const std::vector<std::string>& folders,
                                     const std::vector<std::string>& languages) {
  // Languages are the outer loop, so de_DE in the second folder wins over de in the first. A file
  // that Read rejects does not end the search.
  for (const std::string& language : languages) {
    for (const std::string& folder : folders) {
      const std::string path =
          folder + "/" + language + "/LC_MESSAGES/" + std::string(kTextDomain) + ".mo";
      if (access(path.c_str(), F_OK) != 0) continue;
      if (auto catalog = Read(path)) return catalog;
    }
  }
  return std::nullopt;
}

// Compares the entries in file order, one by one. The view points into data_ and must not outlive
// the catalog.
std::string_view Catalog::Translation(std::string_view message) const {
  for (const Entry& entry : entries_) {
    if (Text(entry.message) == message) return Text(entry.translation);
  }
  return {};
}

}  // namespace velm

#include "collection.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "asset.hpp"
#include "distributed.hpp"
#include "files.hpp"
#include "format.hpp"
#include "media_types.hpp"
#include "names.hpp"
#include "options.hpp"
#include "sha256.hpp"
#include "templates.hpp"
#include "unit.hpp"
#include "unit_mark.hpp"

#include <libdeflate.h>

namespace hexarray::embed {
namespace {

// What the table's 19-byte record holds (embed/hexarray_collection.c.in):
// a unit in 6 bits, a media type in one byte, a file's length in 5 bytes
// and its gzip'd bytes' length in 4.
constexpr unsigned max_units = 64;
constexpr std::size_t max_media_types = 256;
constexpr std::uint64_t max_file_size = (std::uint64_t{1} << 40) - 1;
constexpr std::uint64_t max_gzip_size = 0xffffffffu;

constexpr char tab = '\t';

// The parts one after the other, each appended in place.
void append(std::string& to, std::initializer_list<std::string_view> parts) {
    for (const std::string_view part : parts) to.append(part);
}
std::string joined(std::initializer_list<std::string_view> parts) {
    std::string out;
    append(out, parts);
    return out;
}

// The lines of a text as awk reads them: a last line without its newline
// is a line too.
std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t end = line.find(tab);
        fields.push_back(line.substr(0, end));
        if (end == std::string_view::npos) return fields;
        line.remove_prefix(end + 1);
    }
}

bool is_directory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
bool is_link(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// --- plan ------------------------------------------------------------------

struct options {
    std::string name, directory, base, prefix, out, depfile, stamp;
    bool hidden = false, not_empty = false, directory_set = false;
    std::string units = "1", compress = "-", exported = "0", use_asm = "0", use_embed = "0", text = "0";
    std::string files;  // the FILEs, a line each, as --files-from gave them
    std::vector<std::string> built, includes, excludes, media, compiler;
    std::vector<std::string> objects;  // the units' objects, in the units' order (all)
    std::string table_object;
};

// Whether a compile started by `compiler`'s words may run on another
// machine, where a unit reads the text that goes with it and not a file
// the assembler or #embed would look for there.
bool takes_text_alone(const std::vector<std::string>& compiler) {
    return !compiler.empty() && !distributed_compiler(compiler).empty();
}

int read_options(const std::vector<std::string>& args, options& o) {
    constexpr std::string_view single[] = {"--name",     "--directory", "--base",   "--prefix",      "--units",
                                           "--compress", "--out",       "--export", "--use-asm",     "--use-embed",
                                           "--text",     "--depfile",   "--stamp",  "--table-object"};
    constexpr std::string_view repeated[] = {"--files-from", "--built",    "--include", "--exclude",
                                             "--media-type", "--compiler", "--object"};
    constexpr std::string_view flags[] = {"--hidden", "--not-empty"};
    const parsed_options p = parse_options(args, {.single = single, .repeated = repeated, .flags = flags});
    // The FILEs in the order their options came, and a --files-from that
    // cannot be read said before a problem later on the line.
    for (const given_option& g : p.in_order) {
        const std::string v(g.value);
        if (g.name == "--files-from") {
            std::string text;
            if (!read_whole(v, text)) return say("cannot read " + v);
            o.files += text;
        } else if (g.name == "--built") {
            o.files.append(v).append("\n");
            o.built.push_back(v);
        }
    }
    if (p.problem == option_problem::missing_value) return say("collection: " + std::string(p.at) + " wants a value");
    if (!p.ok()) return say("collection: '" + std::string(p.at) + "' is no option");
    o.hidden = p.has("--hidden");
    o.not_empty = p.has("--not-empty");
    o.name = p.value_or("--name", o.name);
    o.directory = p.value_or("--directory", o.directory);
    o.base = p.value_or("--base", o.base);
    o.prefix = p.value_or("--prefix", o.prefix);
    o.units = p.value_or("--units", o.units);
    o.compress = p.value_or("--compress", o.compress);
    o.out = p.value_or("--out", o.out);
    o.exported = p.value_or("--export", o.exported);
    o.use_asm = p.value_or("--use-asm", o.use_asm);
    o.use_embed = p.value_or("--use-embed", o.use_embed);
    o.text = p.value_or("--text", o.text);
    o.depfile = p.value_or("--depfile", o.depfile);
    o.stamp = p.value_or("--stamp", o.stamp);
    o.includes = p.values("--include");
    o.excludes = p.values("--exclude");
    o.media = p.values("--media-type");
    o.compiler = p.values("--compiler");
    o.objects = p.values("--object");
    o.table_object = p.value_or("--table-object", "");
    for (const std::string& f : p.operands) o.files.append(f).append("\n");

    const std::string& name = o.name;
    if (!is_c_identifier(name))
        return say("collection '" + name + "': the name is no C identifier; a collection's name starts its symbols");
    // The table defines NAME_entries and the header includes NAME.h, but a
    // keyword there breaks the build where C or C++ reads it: int.c, int.h.
    if (is_keyword(name))
        return say("collection '" + name + "': the name is a C or C++ keyword; a collection's name starts its symbols");
    if (o.out.empty()) return say("collection " + name + ": no --out directory");
    if (o.directory.empty() && o.files.empty()) return say("collection " + name + ": no --directory and no file given");
    if (o.units != "auto") {
        const std::string& u = o.units;
        const bool digits =
            !u.empty() && u.size() <= 3 && u[0] != '0' && u.find_first_not_of("0123456789") == std::string::npos;
        // The table's record gives a unit 6 bits.
        if (!digits || std::stoi(u) > static_cast<int>(max_units))
            return say("collection " + name + ": --units '" + u + "' is neither auto nor a number from 1 to 64");
    }
    if (o.compress == "none") o.compress = "-";
    if (o.compress != "-" && o.compress != "gzip" && o.compress != "gzip-only")
        return say("collection " + name + ": --compress '" + o.compress + "' is neither gzip nor gzip-only");
    for (const std::string& m : o.media)
        if (const std::string bad = media_types::check_override(m); !bad.empty())
            return say(joined({"collection ", name, ": --media-type ", bad}));
    for (const std::string* flag : {&o.exported, &o.use_asm, &o.use_embed})
        if (*flag != "0" && *flag != "1")
            return say("collection " + name + ": --export, --use-asm and --use-embed take 0 or 1");
    if (o.text != "0" && o.text != "1") return say("collection " + name + ": --text takes 0 or 1");
    if (takes_text_alone(o.compiler)) o.use_asm = o.use_embed = "0", o.text = "1";
    return 0;
}

// A file or folder the listing found: 'f' a file, 'd' a folder, 'l' a link
// to nothing; `relative` is its path below the top, `path` from /.
struct found {
    char kind;
    std::string relative, path;
    struct stat st {};  // a file's, as the listing saw it
    bool stated = false;
};

struct listing {
    std::vector<found> items;
    std::string error_path;    // the first place that could not be listed
    std::string error_reason;  // empty for a loop of links
    std::string control_path;  // the first whose name holds a control character
};

// Every file and folder below `path`, links followed, in the order the
// folders give them; a folder met again inside itself is a loop.
void walk(const std::string& path, const std::string& relative, std::vector<std::pair<dev_t, ino_t>>& ancestors,
          listing& l) {
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) {
        if (l.error_path.empty()) l.error_path = path, l.error_reason = std::strerror(errno);
        return;
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> closer(dir, ::closedir);
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view base(e->d_name);
        if (base == "." || base == "..") continue;
        const std::string full = path + "/" + e->d_name;
        const std::string below = relative.empty() ? std::string(base) : relative + "/" + e->d_name;
        if (l.control_path.empty() && std::any_of(base.begin(), base.end(), [](char c) {
                return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
            }))
            l.control_path = full;
        struct stat st {};
        if (::fstatat(::dirfd(dir), e->d_name, &st, 0) != 0) {
            const int error = errno;
            if (error == ENOENT) {
                l.items.push_back({'l', below, full});
            } else if (l.error_path.empty()) {
                l.error_path = full;
                if (error != ELOOP) l.error_reason = std::strerror(error);
            }
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            if (std::find(ancestors.begin(), ancestors.end(), std::pair{st.st_dev, st.st_ino}) != ancestors.end()) {
                if (l.error_path.empty()) l.error_path = full;
                continue;
            }
            l.items.push_back({'d', below, full});
            ancestors.emplace_back(st.st_dev, st.st_ino);
            walk(full, below, ancestors, l);
            ancestors.pop_back();
        } else if (S_ISREG(st.st_mode)) {
            l.items.push_back({'f', below, full, st, true});
        }
    }
}

// An absolute path with its ., .. and empty parts resolved as written.
std::string resolved(std::string_view path) {
    const std::string full = absolute_path(path);
    std::vector<std::string_view> kept;
    std::string_view rest(full);
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('/'), rest.size());
        const std::string_view part = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!kept.empty()) kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    std::string out;
    for (const std::string_view part : kept) out.append("/").append(part);
    return out;
}

// The unit of a name, from a hash of it, so that a file added or removed
// changes its own unit and the table alone.
unsigned unit_of(std::string_view name, unsigned units) {
    std::uint32_t h = 0;
    for (const char c : name) h = h * 31 + static_cast<unsigned char>(c);
    return h % units;
}

int list_directory(const options& o, std::string& directory, std::vector<found>& items,
                   std::vector<std::string>& dirs) {
    const std::string& name = o.name;
    if (!directory.starts_with('/')) directory = absolute_path(directory);
    if (!is_directory(directory)) return say("collection " + name + ": DIRECTORY '" + directory + "' is no directory");
    listing l;
    struct stat top {};
    (void)::stat(directory.c_str(), &top);
    std::vector<std::pair<dev_t, ino_t>> ancestors{{top.st_dev, top.st_ino}};
    walk(directory, "", ancestors, l);
    if (!l.error_path.empty()) {
        if (!l.error_reason.empty())
            return say("collection " + name + ": DIRECTORY '" + directory + "' cannot be read: '" + l.error_path +
                       "': " + l.error_reason);
        // The first link on the way into the loop is the one to name.
        std::string link = directory;
        std::string rest = l.error_path.substr(directory.size() + 1);
        while (!rest.empty() && !is_link(link)) {
            const std::size_t slash = rest.find('/');
            link += "/" + rest.substr(0, slash);
            rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
        }
        if (!is_directory(link))
            return say("collection " + name + ": '" + link +
                       "' is a symbolic link to nothing there is, or into a loop of links");
        return say("collection " + name + ": '" + link +
                   "' is a symbolic link to a directory it is in, which would never end");
    }
    if (!l.control_path.empty()) {
        // Named as a listing of a line each would: up to a
        // newline, and the first control character there, else the newline.
        l.control_path.resize(std::min(l.control_path.find('\n'), l.control_path.size()));
        unsigned code = 0x0a;
        for (const char c : l.control_path) {
            const auto byte = static_cast<unsigned char>(c);
            if ((byte < 0x20 || byte == 0x7f) && byte != '\n') {
                code = byte;
                break;
            }
        }
        char shown[16];
        (void)std::snprintf(shown, sizeof shown, "0x%02x", code);
        return say("collection " + name + ": '" + l.control_path + "' holds a control character (" + shown +
                   "), which no lookup can name; rename it");
    }
    dirs.push_back(directory);
    bool any_file = false;
    for (found& f : l.items) {
        if (f.kind == 'd') {
            dirs.push_back(f.path);
        } else if (f.kind == 'l') {
            return say("collection " + name + ": '" + f.path +
                       "' is a symbolic link to nothing there is, or into a loop of links");
        } else {
            any_file = true;
            items.push_back(std::move(f));
        }
    }
    if (o.not_empty && !any_file)
        return say("collection " + name + ": DIRECTORY '" + directory +
                   "' holds no file; if a step of the build fills it, name the targets or files that do with DEPENDS");
    return 0;
}

int list_files(const options& o, std::vector<found>& items) {
    const std::string& name = o.name;
    const std::vector<std::string> files = lines_of(o.files);
    // One stat of each file, kept for its unit, which then needs none.
    std::vector<struct stat> stats(files.size());
    std::vector<char> stated(files.size(), 0);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& file = files[i];
        if (std::find(o.built.begin(), o.built.end(), file) != o.built.end()) continue;
        if (::stat(file.c_str(), &stats[i]) != 0) {
            if (is_link(file))
                return say(joined({"collection ", name, ": '", file,
                                   "' is a symbolic link to nothing there is, or into a loop of links"}));
            return say(joined({"collection ", name, ": '", file, "' is no file"}));
        }
        if (!S_ISREG(stats[i].st_mode)) return say(joined({"collection ", name, ": '", file, "' is no file"}));
        stated[i] = 1;
    }
    std::string base = resolved(o.base);
    if (base != "/") base += "/";
    // The working directory once, for every relative path.
    const std::string here = absolute_path("");
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& file = files[i];
        const std::string path = resolved(file.starts_with('/') ? file : here + file);
        if (!path.starts_with(base)) {
            (void)say("'" + path + "' is not under BASE '" + base.substr(0, base.size() - 1) +
                      "', so it has no name there");
            return say("collection " + name + ": a file has no name");
        }
        items.push_back({'f', path.substr(base.size()), path, stats[i], stated[i] != 0});
    }
    return 0;
}

}  // namespace

namespace {

struct planned {
    options o;
    collection_plan plan;
    // The listing's stat of each file it found, by path, so that a unit
    // whose record says the same stats again reads nothing more.
    std::unordered_map<std::string, struct stat> stats;
};

int make_plan(const std::vector<std::string>& args, planned& p) {
    options& o = p.o;
    if (const int status = read_options(args, o); status != 0) return status;
    const std::string& name = o.name;
    if (const int error = make_directories(o.out); error != 0) return say("cannot make " + o.out);
    std::vector<found> items;
    std::vector<std::string> dirs;
    std::string directory = o.directory;
    if (!directory.empty())
        if (const int status = list_directory(o, directory, items, dirs); status != 0) return status;
    if (!o.files.empty()) {
        options with_base = o;
        if (with_base.base.empty()) with_base.base = absolute_path("");
        if (const int status = list_files(with_base, items); status != 0) return status;
    }

    // The names, filtered and checked, then sorted as the lookup compares
    // and given their units and symbols.
    const auto refuse = [&](const std::string& message) { return say("collection " + name + ": " + message); };
    if (o.prefix.starts_with('/'))
        return refuse("PREFIX '" + o.prefix +
                      "' starts with /; names are relative paths, looked up without a leading /");
    if (const std::string c = refused_in(o.prefix); !c.empty())
        return refuse("PREFIX '" + o.prefix + "' holds " + c + ", which CMake, Make or Ninja would take for syntax");
    if (!directory.empty())
        if (const std::string c = refused_in(directory); !c.empty())
            return refuse("DIRECTORY '" + directory + "' holds " + c +
                          ", which CMake, Make or Ninja would take for syntax; rename it");
    std::vector<glob> includes, excludes;
    for (const std::string& g : o.includes) includes.emplace_back(g);
    for (const std::string& g : o.excludes) excludes.emplace_back(g);
    const auto any = [](const std::vector<glob>& globs, std::string_view s) {
        return std::any_of(globs.begin(), globs.end(), [&](const glob& g) { return g.matches(s); });
    };
    std::vector<std::pair<std::string, std::string>> named;
    for (const found& f : items) {
        if (const std::string c = refused_in(f.path); !c.empty())
            return refuse("'" + f.path + "' holds " + c +
                          ", which CMake, Make or Ninja would take for syntax; rename it");
        if (!o.hidden && is_hidden(f.relative)) continue;
        if (!includes.empty() && !any(includes, f.relative)) continue;
        if (any(excludes, f.relative)) continue;
        std::string entry;
        if (!entry_name(o.prefix, f.relative, entry))
            return refuse("'" + f.path + "' would be named '" + entry + "', which is no relative path to a file");
        named.emplace_back(std::move(entry), f.path);
        if (f.stated) p.stats.emplace(f.path, f.st);
    }
    // Bytes compared as memcmp does, the shorter first: std::string's own
    // order, which no locale changes.
    std::sort(named.begin(), named.end());
    for (std::size_t i = 1; i < named.size(); ++i)
        if (named[i].first == named[i - 1].first)
            return refuse("'" + named[i - 1].second + "' and '" + named[i].second + "' would both be named '" +
                          named[i].first + "'");

    unsigned units = 1;
    if (o.units == "auto") {
        // A unit's compile costs a startup of 10 to 20 ms and then little
        // for each file, since it names one blob, while a changed file
        // reads its whole unit again: a unit for each 256 files or 4 MiB,
        // whichever gives more, and no more than 16, which keep the cores
        // of a large machine busy and the startups few on a small one. A
        // file is never split, so a unit beyond the number of files would
        // hold none and cost a compile for nothing.
        std::uint64_t bytes = 0;
        for (const auto& [entry, path] : named) {
            const auto seen = p.stats.find(path);
            struct stat st {};
            if (seen != p.stats.end())
                bytes += static_cast<std::uint64_t>(seen->second.st_size);
            else if (::stat(path.c_str(), &st) == 0)
                bytes += static_cast<std::uint64_t>(st.st_size);
        }
        constexpr std::uint64_t files_per_unit = 256, bytes_per_unit = std::uint64_t{4} << 20, most = 16;
        const std::uint64_t wanted = std::max((named.size() + files_per_unit - 1) / files_per_unit,
                                              (bytes + bytes_per_unit - 1) / bytes_per_unit);
        units =
            static_cast<unsigned>(std::clamp<std::uint64_t>(std::min<std::uint64_t>(wanted, named.size()), 1, most));
    } else {
        units = static_cast<unsigned>(std::stoi(o.units));
    }
    media_types types(templates::media_types_table());
    for (const std::string& m : o.media) types.add_override(m);
    std::vector<unsigned> in_unit(units, 0);
    std::set<std::string, std::less<>> types_seen;
    for (auto& [entry, path] : named) {
        const unsigned u = unit_of(entry, units);
        collection_entry e;
        e.symbol = "hexarray_" + name + "_" + std::to_string(u) + "_" + std::to_string(++in_unit[u]);
        e.unit = u;
        e.type = types.type_of(entry);
        // The table's record gives a media type one byte.
        if (types_seen.insert(e.type.empty() ? "application/octet-stream" : e.type).second &&
            types_seen.size() > max_media_types)
            return refuse(joined({"'", path, "' (", entry, ") would be of a 257th media type, ", e.type,
                                  ", where a collection holds 256 at most;",
                                  " give some names the same type with --media-type, or split the collection"}));
        e.compress = o.compress;
        e.name = std::move(entry);
        e.path = std::move(path);
        p.plan.entries.push_back(std::move(e));
    }
    std::sort(dirs.begin(), dirs.end());
    dirs.erase(std::unique(dirs.begin(), dirs.end()), dirs.end());
    p.plan.dirs = std::move(dirs);
    p.plan.units = units;
    return 0;
}

std::string list_line(const collection_entry& e) {
    return e.name + tab + e.path + tab + e.symbol + tab + e.type + tab + e.compress + "\n";
}

int write_plan(const planned& p) {
    const std::string& out = p.o.out;
    std::string dirs, all;
    for (const std::string& d : p.plan.dirs) dirs.append(d).append("\n");
    if (place(out + "/dirs", dirs, true) != 0) return 1;
    if (place(out + "/units", std::to_string(p.plan.units) + "\n", true) != 0) return 1;
    std::vector<std::string> lists(p.plan.units), depends(p.plan.units);
    for (const collection_entry& e : p.plan.entries) {
        all += list_line(e);
        lists[e.unit] += list_line(e);
        depends[e.unit].append(e.path).append("\n");
    }
    const auto failed = [&] { return say("cannot write the plan of collection " + p.o.name + " in " + out); };
    if (place(out + "/files.list", all, true) != 0) return failed();
    for (unsigned i = 0; i < p.plan.units; ++i) {
        if (place(out + "/files_" + std::to_string(i) + ".list", lists[i], true) != 0) return failed();
        if (place(out + "/depends_" + std::to_string(i), depends[i], true) != 0) return failed();
    }
    return 0;
}

// --- header ----------------------------------------------------------------

int check_name(const std::string& name) {
    if (!is_c_identifier(name))
        return say("collection '" + name + "': the name is no C identifier; a collection's name starts its symbols");
    if (is_keyword(name))
        return say("collection '" + name + "': the name is a C or C++ keyword; a collection's name starts its symbols");
    return 0;
}

int header(const std::string& name, const std::string& exported, const std::string& outdir, const std::string& typedir,
           bool only_changed) {
    if (const int status = check_name(name); status != 0) return status;
    if (make_directories(outdir) != 0 || make_directories(typedir) != 0) return say("cannot make " + outdir);
    std::string text(templates::collection_header());
    replace_every(text, "@HEXARRAY_COLLECTION@", name);
    replace_every(text, "@HEXARRAY_EXPORT@", exported);
    replace_every(text, "@HEXARRAY_VISIBILITY@", templates::visibility_guard);
    // The header step always writes its outputs only where they change,
    // since CMake runs it at every configure.
    (void)only_changed;
    if (place(outdir + "/" + name + ".h", text, true) != 0) return 1;
    if (place(typedir + "/hexarray_collection.h", templates::entry_type_header(), true) != 0) return 1;
    if (make_directories(typedir + "/hexarray") != 0) return say("cannot make " + typedir + "/hexarray");
    return place(typedir + "/hexarray/collection.hpp", templates::cpp_view(), true);
}

// --- unit ------------------------------------------------------------------

// libdeflate's level for gzip: the lowest whose total over trees of text
// (/usr/share/doc, CMake's help) is no larger than gzip -9n's with
// libdeflate 1.7 (Debian 11) as with 1.14 and 1.23; 7 and 8 are larger there.
constexpr int gzip_level = 9;

// Frees a libdeflate compressor.
struct compressor_free {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
using compressor_ptr = std::unique_ptr<libdeflate_compressor, compressor_free>;

// The bytes gzip'd in process with libdeflate, which is built into the
// program, so the bytes are the same on every machine a build of it runs
// on. The header is the one zlib and gzip -9n write at their best level:
// no name, no time (so the bytes do not depend on the clock), Unix.
// false where libdeflate fails.
bool gzipped(compressor_ptr& compressor, const std::string& bytes, std::string& packed) {
    // One compressor for all of a unit's files: making one takes its tables.
    if (!compressor) compressor.reset(libdeflate_alloc_compressor(gzip_level));
    if (!compressor) return false;
    constexpr unsigned char header[] = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 2, 3};
    const std::size_t bound = libdeflate_deflate_compress_bound(compressor.get(), bytes.size());
    packed.resize(sizeof header + bound + 8);
    std::memcpy(packed.data(), header, sizeof header);
    const std::size_t length =
        libdeflate_deflate_compress(compressor.get(), bytes.data(), bytes.size(), packed.data() + sizeof header, bound);
    if (length == 0) return false;
    const std::uint32_t crc = libdeflate_crc32(0, bytes.data(), bytes.size());
    // gzip's trailer keeps the length modulo 2^32.
    const auto size = static_cast<std::uint32_t>(bytes.size());
    char* trailer = packed.data() + sizeof header + length;
    for (int i = 0; i < 4; ++i) {
        trailer[i] = static_cast<char>((crc >> (8 * i)) & 0xff);
        trailer[4 + i] = static_cast<char>((size >> (8 * i)) & 0xff);
    }
    packed.resize(sizeof header + length + 8);
    return true;
}

struct unit_entry {
    std::string path, symbol;
    bool gzip;
    bool gzip_only;                   // where the gzip'd bytes are smaller, the blob holds them alone
    const struct stat* st = nullptr;  // the listing's stat of the file, where it made one
};

using name_set = std::unordered_set<std::string>;

// The names in a folder, from one listing of it.
name_set names_in(const std::string& dir) {
    name_set names;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return names;
    while (const dirent* e = ::readdir(d)) names.emplace(e->d_name);
    ::closedir(d);
    return names;
}

// A gzip'd file's length and hash as a record keeps them: "-" where the
// file is not gzip'd or its gzip is no smaller.
bool gz_split(const std::string& extra, std::string& length, std::string& sum) {
    const std::size_t colon = extra.find(':');
    if (colon == std::string::npos) return false;
    length = extra.substr(0, colon);
    sum = extra.substr(colon + 1);
    return true;
}

// Each file starts in the blob where an array of it would be aligned.
constexpr std::size_t blob_align = 16;

// What a file of `length` bytes takes of the blob: its bytes, a 0 and the
// zeros up to the next file's start.
std::uint64_t blob_step(std::uint64_t length) { return (length / blob_align + 1) * blob_align; }

// The function of a unit, which the table calls for a file's bytes: its
// files' symbols without their number (hexarray_NAME_UNIT_N).
std::string unit_function(std::string_view symbol) { return std::string(symbol.substr(0, symbol.rfind('_'))); }

// A unit's blob, staged beside it: written through a buffer and hashed as
// it goes, so that a unit of thousands of small files costs a few writes.
class blob_writer {
public:
    ~blob_writer() {
        if (staged.fd >= 0) ::close(staged.fd);
        if (!staged.path.empty()) ::unlink(staged.path.c_str());
    }
    struct mark {
        std::uint64_t at;
        sha256 hash;
    };
    [[nodiscard]] mark here() const { return {size(), hash_}; }
    [[nodiscard]] std::uint64_t size() const { return flushed_ + pending_.size(); }
    [[nodiscard]] int open(const std::string& dir) { return stage_in(dir, staged); }
    void add(std::span<const std::uint8_t> bytes) {
        hash_.update(bytes);
        pending_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // One 0, then zeros up to where the next file starts.
    void end_file() {
        static constexpr std::uint8_t zeros[blob_align] = {};
        add({zeros, blob_align - static_cast<std::size_t>(size() % blob_align)});
    }
    [[nodiscard]] int flush_if_full() { return pending_.size() < (std::size_t{1} << 20) ? 0 : flush(); }
    // Back to where a file started, to read it again.
    [[nodiscard]] int back_to(const mark& m) {
        hash_ = m.hash;
        if (m.at >= flushed_) {
            pending_.resize(static_cast<std::size_t>(m.at - flushed_));
            return 0;
        }
        pending_.clear();
        if (::ftruncate(staged.fd, static_cast<off_t>(m.at)) != 0 ||
            ::lseek(staged.fd, static_cast<off_t>(m.at), SEEK_SET) < 0)
            return errno;
        flushed_ = m.at;
        return 0;
    }
    [[nodiscard]] int finish(std::string& sum) {
        if (const int error = flush(); error != 0) return error;
        const sha256_hex hex = hash_.finish_hex();
        sum.assign(hex.data(), hex.size());
        return close_checked(staged.fd);
    }
    staged_file staged;

private:
    [[nodiscard]] int flush() {
        const int error = write_all(staged.fd, pending_);
        flushed_ += pending_.size();
        pending_.clear();
        return error;
    }
    sha256 hash_;
    std::string pending_;
    std::uint64_t flushed_ = 0;
};

bool same_moment(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Whether the file is as it was: a write, a truncation or a rename over it
// while it was read shows in one of these.
bool unchanged(const struct stat& before, const struct stat& after, std::uint64_t bytes_read) {
    return before.st_size == after.st_size && static_cast<std::uint64_t>(after.st_size) == bytes_read &&
           same_moment(before.st_mtim, after.st_mtim) && same_moment(before.st_ctim, after.st_ctim);
}

// The reason a file that cannot be read fails the step, as the asset step
// words it; `record` goes, since it would stand for a file not embedded.
int refuse_input(const std::string& path, const std::string& record) {
    if (const int status = refuse_odd_path(path); status != 0) return status;
    int in = -1;
    struct stat st {};
    if (const int status = open_input(path.c_str(), record.c_str(), false, in, st); status != 0) return status;
    ::close(in);
    return fail(path, "it cannot be read");
}

// One file of the unit read into the blob, hashed as it is copied, until a
// read saw it unchanged; `keep`, where given, also gets its bytes.
int read_into(const std::string& path, const std::string& record, std::span<std::uint8_t> buffer, blob_writer& blob,
              record_file& got, std::string* keep) {
    if (const int status = refuse_odd_path(path); status != 0) return status;
    int in = -1;
    struct stat opened {};
    if (const int status = open_input(path.c_str(), record.c_str(), false, in, opened); status != 0) return status;
    const asset_hooks& hooks = unit_asset_hooks;
    for (int attempt = 0; attempt < asset_reads; ++attempt) {
        const blob_writer::mark start = blob.here();
        struct stat before {
        }, after{};
        if (::fstat(in, &before) != 0 || ::lseek(in, 0, SEEK_SET) != 0) {
            const int error = errno;
            ::close(in);
            return fail(path, "reading it failed", error);
        }
        sha256 hash;
        std::uint64_t length = 0;
        if (keep != nullptr) keep->clear();
        for (;;) {
            const ssize_t n = read_some(in, buffer, *hooks.io);
            if (n < 0) {
                const int error = errno;
                ::close(in);
                return fail(path, "reading it failed", error);
            }
            if (n == 0) break;
            const std::span<const std::uint8_t> bytes = buffer.first(static_cast<std::size_t>(n));
            hash.update(bytes);
            blob.add(bytes);
            if (keep != nullptr) keep->append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            length += bytes.size();
            if (const int error = blob.flush_if_full(); error != 0) {
                ::close(in);
                return fail(path, "copying it failed (is the disk full?)", error);
            }
        }
        if (hooks.after_read != nullptr) hooks.after_read(hooks.context, attempt);
        if (::fstat(in, &after) != 0) {
            const int error = errno;
            ::close(in);
            return fail(path, "reading it failed", error);
        }
        if (unchanged(before, after, length)) {
            ::close(in);
            const sha256_hex hex = hash.finish_hex();
            got = {path, seen_of(after), length, std::string(hex.data(), hex.size()), "-"};
            return 0;
        }
        if (const int error = blob.back_to(start); error != 0) {
            ::close(in);
            return fail(path, "copying it failed", error);
        }
    }
    ::close(in);
    char reason[160];
    (void)std::snprintf(reason, sizeof reason,
                        "it changed while it was read, %d times over; let what writes it finish, then build again",
                        asset_reads);
    return fail(path, reason);
}

// The bytes as the hexarray tool writes them, and the newline that strict
// C compilers want at the end of an included file.
std::string text_of(std::string_view bytes) {
    std::string text(formatted_size(bytes.size(), 0), '\0');
    (void)hexarray::format({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, 0, text.data());
    return text + "\n";
}

std::string sha256_of(std::string_view bytes) {
    sha256 hash;
    hash.update({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    const sha256_hex hex = hash.finish_hex();
    return {hex.data(), hex.size()};
}

// The unit's name without its extension: the stem of its blob's name.
std::string blob_stem(std::string_view unit_path) {
    std::string_view stem = unit_path;
    const std::size_t dot = stem.rfind('.');
    if (dot != std::string_view::npos && dot > stem.rfind('/') + 1) stem = stem.substr(0, dot);
    return std::string(stem);
}

// Whether a record's last line names a blob of this unit: its stem, a dot
// and 64 hexadecimal digits.
bool names_blob(const record_file& f, std::string_view stem_name) {
    const std::string_view name = f.path;
    return name.size() == stem_name.size() + 65 && name.starts_with(stem_name) && name[stem_name.size()] == '.' &&
           name.substr(stem_name.size() + 1).find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Whether `name` is one that a unit of the earlier layout wrote for a file
// of `symbols`: SYMBOL.h, SYMBOL.gz, SYMBOL.asset.h (and its record) and
// SYMBOL.asset.<sha256>, for the file and for its gzip'd bytes (SYMBOL_gz).
bool earlier_output(std::string_view name, const std::unordered_set<std::string_view>& symbols) {
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return false;
    std::string_view symbol = name.substr(0, dot);
    const std::string_view rest = name.substr(dot);
    if (rest != ".gz" && symbol.ends_with("_gz") && !symbols.contains(symbol)) symbol.remove_suffix(3);
    if (!symbols.contains(symbol)) return false;
    if (rest == ".h" || rest == ".gz" || rest == ".asset.h" || rest == ".asset.h.hexarray-record") return true;
    return rest.size() == 7 + 64 && rest.starts_with(".asset.") &&
           rest.substr(7).find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

int unit(const std::string& use_asm, const std::string& use_embed, bool text_wanted,
         const std::vector<unit_entry>& list, const std::string& unit_path, std::string& index, bool only_changed,
         const name_set* listed = nullptr) {
    // The unit's text is written only where it changes either way: what
    // compiles it then compiles only what changed.
    (void)only_changed;
    const std::int64_t started = now_ns();
    const std::string dir = unit_path.find('/') == std::string::npos ? "." : unit_path.substr(0, unit_path.rfind('/'));
    const std::string stem = blob_stem(unit_path);
    const std::string stem_name(name_of(stem));
    // The template and the blob's layout stand for the way this program
    // writes a unit; another program's record is no record here.
    static const std::string format =
        text_digest(joined({templates::collection_unit(), "\tblob\t", std::to_string(blob_align)}));
    std::string key = joined({"unit\t", format, "\t", use_asm, "\t", use_embed, "\t", text_wanted ? "1" : "0"});
    for (const unit_entry& e : list)
        append(key, {"\t", e.symbol, e.gzip_only ? ":gzip-only" : e.gzip ? ":gzip" : ":-"});
    const std::string record = record_path(unit_path);
    step_record kept;
    const bool read_kept = read_record(record, kept);
    // The record's last line is the blob: its name, length and hash.
    const bool have = read_kept && kept.key == key && kept.files.size() == list.size() + 1 &&
                      (list.empty() || names_blob(kept.files.back(), stem_name));

    // What each file is now: the listing's stat, else one of its own. A
    // file that is not there, or is no file, fails as the asset step says.
    std::vector<char> same(list.size(), 0);
    bool all_same = have;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const unit_entry& e = list[i];
        struct stat st {};
        if (e.st != nullptr)
            st = *e.st;
        else if (::stat(e.path.c_str(), &st) != 0)
            st.st_mode = 0;
        if (!S_ISREG(st.st_mode)) return refuse_input(e.path, record);
        same[i] = have && kept.files[i].path == e.path && kept.files[i].seen == seen_of(st) ? 1 : 0;
        all_same = all_same && same[i];
    }
    name_set own;
    const auto names = [&]() -> const name_set& {
        if (listed != nullptr) return *listed;
        if (own.empty()) own = names_in(dir);
        return own;
    };
    // Each line: the symbol, the length, the SHA-256 and the offset in the
    // blob ("-" for a file stored compressed, whose blob holds only its
    // gzip'd bytes), which follow from the lengths as the blob is laid out.
    const auto fill_index = [&](const std::vector<record_file>& files) {
        index.clear();
        std::uint64_t at = blob_align;
        for (std::size_t i = 0; i < list.size(); ++i) {
            std::string length, sum;
            const bool gz = gz_split(files[i].extra, length, sum);
            const bool alone = gz && list[i].gzip_only;
            append(index, {list[i].symbol, "\t", std::to_string(files[i].length), "\t", files[i].sha256, "\t",
                           alone ? "-" : std::to_string(at), "\n"});
            if (!alone) at += blob_step(files[i].length);
            if (gz) {
                append(index, {list[i].symbol, "_gz\t", length, "\t", sum, "\t", std::to_string(at), "\n"});
                at += blob_step(std::stoull(length));
            }
        }
    };
    const auto texts_there = [&](const std::vector<record_file>& files) {
        if (!text_wanted) return true;
        for (std::size_t i = 0; i < list.size(); ++i) {
            std::string length, sum;
            const bool gz = gz_split(files[i].extra, length, sum);
            if ((!(gz && list[i].gzip_only) && !names().contains(list[i].symbol + ".inc")) ||
                (gz && !names().contains(list[i].symbol + "_gz.inc")))
                return false;
        }
        return true;
    };
    if (all_same && names().contains(std::string(name_of(unit_path))) &&
        (use_asm != "1" || list.empty() || names().contains(stem_name + ".incbin")) &&
        (list.empty() || names().contains(kept.files.back().path)) && texts_there(kept.files)) {
        fill_index(kept.files);
        return 0;
    }

    // One run at a time makes the unit, so that its record speaks of the
    // outputs as the last run left them.
    const folder_lock lock(unit_path + ".hexarray-lock", true);
    // The blob the last run left, which this one replaces: another run may
    // have made one since this one read the record.
    if (!read_record(record, kept)) kept.files.clear();
    // Every file is checked before any is read, so that a missing one
    // leaves the unit's outputs as they were.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!same[i] && ::access(list[i].path.c_str(), R_OK) != 0) return refuse_input(list[i].path, record);

    // A unit of the earlier layout left three files or more for each of
    // its files beside it, which no unit reads now, and which would slow
    // every later listing of the folder.
    if (!list.empty() && names().contains(list.front().symbol + ".asset.h")) {
        std::unordered_set<std::string_view> symbols;
        for (const unit_entry& e : list) symbols.insert(e.symbol);
        for (const std::string& name : names())
            if (earlier_output(name, symbols)) ::unlink(joined({dir, "/", name}).c_str());
    }
    // Every file is read again, once each, into the blob: a unit's files
    // are small enough that this costs less than keeping what did not change.
    std::vector<record_file> files(list.size());
    std::vector<std::uint64_t> offsets(list.size()), gz_offsets(list.size());
    blob_writer blob;
    std::string blob_sum, blob_path;
    std::unordered_set<std::string> wanted_texts;
    if (!list.empty()) {
        if (const int error = blob.open(dir); error != 0) return fail(unit_path, "its blob cannot be made", error);
        // A block of zeros first: clang takes a file that starts with some
        // byte order marks for text it cannot read, and #embeds none of it.
        blob.end_file();
        const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[read_block_size]);
        compressor_ptr compressor;
        std::string bytes;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const unit_entry& e = list[i];
            const bool keep = e.gzip || text_wanted;
            const blob_writer::mark start = blob.here();
            offsets[i] = blob.size();
            if (const int status =
                    read_into(e.path, record, {buffer.get(), read_block_size}, blob, files[i], keep ? &bytes : nullptr);
                status != 0) {
                ::unlink(record.c_str());
                return status;
            }
            files[i].seen = as_kept(files[i].seen, started);
            blob.end_file();
            std::string packed;
            if (e.gzip && !gzipped(compressor, bytes, packed)) return say("cannot gzip " + e.path);
            // Embedded gzip'd only where that is smaller than the file, and
            // where the table's 4 bytes of a gzip'd length hold it.
            const bool gz = e.gzip && packed.size() < bytes.size() && packed.size() <= max_gzip_size;
            // Stored compressed, the file's bytes leave the blob for their gzip'd ones.
            if (gz && e.gzip_only) {
                if (const int error = blob.back_to(start); error != 0)
                    return fail(unit_path, "its blob cannot be written (is the disk full?)", error);
            }
            if (gz) {
                gz_offsets[i] = blob.size();
                blob.add({reinterpret_cast<const std::uint8_t*>(packed.data()), packed.size()});
                blob.end_file();
                files[i].extra = std::to_string(packed.size()) + ":" + sha256_of(packed);
            }
            if (const int error = blob.flush_if_full(); error != 0)
                return fail(unit_path, "its blob cannot be written (is the disk full?)", error);
            if (text_wanted) {
                const bool alone = gz && e.gzip_only;
                if (!alone) wanted_texts.insert(e.symbol + ".inc");
                if (gz) wanted_texts.insert(e.symbol + "_gz.inc");
                const std::string inc = dir + "/" + e.symbol;
                if ((!alone && write_if_changed(inc + ".inc", text_of(bytes)) != 0) ||
                    (gz && write_if_changed(inc + "_gz.inc", text_of(packed)) != 0))
                    return say("cannot write the text of " + e.path + " in " + dir);
            }
        }
        if (const int error = blob.finish(blob_sum); error != 0)
            return fail(unit_path, "its blob cannot be written (is the disk full?)", error);
        blob_path = stem + "." + blob_sum;
        // A blob of these bytes in place already stays as it is (it was only
        // ever renamed there whole), so that nothing that reads it compiles again.
        struct stat st {};
        if (::stat(blob_path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            static_cast<std::uint64_t>(st.st_size) == blob.size()) {
            ::unlink(blob.staged.path.c_str());
        } else if (::rename(blob.staged.path.c_str(), blob_path.c_str()) != 0) {
            return fail(unit_path, "its blob cannot be moved into place", errno);
        }
        blob.staged.path.clear();
        // The texts of this unit that it no longer includes (a file removed,
        // gzip'd bytes no longer smaller, or no text wanted now) go, as the
        // earlier layout's files do.
        const std::string& first = list.front().symbol;
        const std::string prefix = first.substr(0, first.rfind('_') + 1);
        for (const std::string& name : names()) {
            if (!name.starts_with(prefix) || !name.ends_with(".inc")) continue;
            std::string_view rest = std::string_view(name).substr(prefix.size());
            rest.remove_suffix(4);
            if (rest.ends_with("_gz")) rest.remove_suffix(3);
            if (rest.empty() || rest.find_first_not_of("0123456789") != std::string_view::npos) continue;
            if (!text_wanted || !wanted_texts.contains(name)) ::unlink(joined({dir, "/", name}).c_str());
        }
    }
    fill_index(files);

    std::string text = "/* Files of a collection embedded by hexarray; generated, do not edit. */\n/* NOLINTBEGIN */\n";
    if (list.empty()) {
        // A unit of no file would be no C at all.
        text += "typedef int hexarray_no_file;\n";
    } else {
        // The assembler's path from the top and #embed's name beside the
        // unit, as a file's asset header names its copy.
        const std::uint8_t head[4] = {};
        const std::string header = asset_header_text(absolute_path(blob_path), head, blob.size(), blob_sum);
        const std::size_t incbin_at = header.find('\n', header.find("HEXARRAY_ASSET_INCBIN_NAME")) + 1;
        // The path goes in a file of its own beside the unit, which only the
        // assembler's way includes; a unit that takes no assembler's include
        // has none.
        const std::string incbin_file = stem + ".incbin";
        if (use_asm == "1") {
            if (write_if_changed(incbin_file,
                                 header.substr(incbin_at, header.find('\n', incbin_at) - incbin_at) + "\n") != 0)
                return say("cannot write " + incbin_file);
        } else {
            ::unlink(incbin_file.c_str());
        }
        const std::string incbin(name_of(incbin_file));
        const bool embed_ok = use_embed == "1" && header.find("HEXARRAY_ASSET_EMBED_OK 1") != std::string::npos;
        const std::string blob_name(name_of(blob_path));
        std::string cases, embed_files, text_files, first_array;
        const auto each = [&](const std::string& symbol, std::uint64_t offset, std::uint64_t length) {
            const std::string off = std::to_string(offset), len = std::to_string(length);
            if (first_array.empty()) first_array = symbol;
            append(cases, {"    case ", off, ":\n        return ", symbol, ";\n"});
            append(embed_files, {"HEXARRAY_OPEN(", symbol, ")\n#embed \"", blob_name, "\" HEXARRAY_OFFSET(", off,
                                 ") limit(", len, ") suffix(,)\nHEXARRAY_CLOSE(", symbol, ", ", len, ")\n"});
            append(text_files, {"HEXARRAY_OPEN(", symbol, ")\n#include \"", symbol, ".inc\"\nHEXARRAY_CLOSE(", symbol,
                                ", ", len, ")\n"});
        };
        for (std::size_t i = 0; i < list.size(); ++i) {
            std::string length, sum;
            const bool gz = gz_split(files[i].extra, length, sum);
            if (!(gz && list[i].gzip_only)) each(list[i].symbol, offsets[i], files[i].length);
            if (gz) each(list[i].symbol + "_gz", gz_offsets[i], std::stoull(length));
        }
        if (!text_wanted)
            text_files = joined({"#error \"hexarray: ", list.front().symbol,
                                 " was made for the assembler or #embed, which this compiler takes neither of\"\n"});
        const std::string align = std::to_string(blob_align), blob_size = std::to_string(blob.size()),
                          embed_name = embed_ok ? blob_name : "";
        std::string arrays;
        if (embed_ok)
            arrays = joined({"#if HEXARRAY_EMBED\n", embed_files, "#else\n", text_files, "#endif\n"});
        else
            arrays = text_files;
        const std::string function = unit_function(list.front().symbol);
        for (std::string line : lines_of(without_comments(templates::collection_unit()))) {
            if (line == "HEXARRAY_ARRAY_CASES") {
                text += cases;
            } else if (line == "HEXARRAY_ARRAY_FILES") {
                text += arrays;
            } else {
                if (line.find('@') != std::string::npos) {
                    const std::pair<std::string_view, std::string_view> values[] = {
                        {"@HEXARRAY_USE_ASM@", use_asm},
                        {"@HEXARRAY_USE_EMBED@", embed_ok ? "1" : "0"},
                        // The table declares every file hidden.
                        {"@HEXARRAY_EXPORT@", "0"},
                        {"@HEXARRAY_ALIGN@", align},
                        {"@HEXARRAY_ID@", list.front().symbol},
                        {"@HEXARRAY_UNIT@", function},
                        {"@HEXARRAY_FIRST@", first_array},
                        {"@HEXARRAY_BLOB_PATH@", incbin},
                        {"@HEXARRAY_BLOB_NAME@", embed_name},
                        {"@HEXARRAY_BLOB_SIZE@", blob_size},
                        {"@HEXARRAY_BLOB_SHA256@", blob_sum},
                        {"@HEXARRAY_VISIBILITY@", templates::visibility_guard},
                    };
                    for (const auto& [from, to] : values) replace_every(line, from, to);
                }
                append(text, {line, "\n"});
            }
        }
    }
    text += unit_mark_lines(text);
    text += "/* NOLINTEND */\n";
    if (place(unit_path, text, true) != 0) return 1;
    files.push_back({list.empty() ? "-" : std::string(name_of(blob_path)), {}, blob.size(), blob_sum, "-"});
    if (const int error = write_record(record, {key, std::move(files)}); error != 0)
        return say("cannot write " + record + ": " + std::strerror(error));
    // Under the unit's lock, the record named that blob until now: no run's
    // unit reads it any more.
    if (!kept.files.empty() && names_blob(kept.files.back(), stem_name) && kept.files.back().path != name_of(blob_path))
        ::unlink((dir + "/" + kept.files.back().path).c_str());
    return 0;
}

// --- table -----------------------------------------------------------------

// Bytes as the lines of a C string literal, 64 bytes a line: printable
// ASCII as it is, all else (and the quote, the backslash and ?, which a
// trigraph could take) as three octal digits, which no digit after them can
// lengthen. A compiler reads such a string many times faster than as many
// integers in braces.
void append_literal(std::string& to, std::string_view bytes) {
    if (bytes.empty()) to += "    \"\"\n";
    for (std::size_t at = 0; at < bytes.size(); at += 64) {
        to += "    \"";
        for (const char ch : bytes.substr(at, 64)) {
            const auto c = static_cast<unsigned char>(ch);
            if (c >= 32 && c < 127 && ch != '"' && ch != '\\' && ch != '?') {
                to += ch;
            } else {
                const char octal[] = {'\\', static_cast<char>('0' + (c >> 6)), static_cast<char>('0' + ((c >> 3) & 7)),
                                      static_cast<char>('0' + (c & 7))};
                to.append(octal, sizeof octal);
            }
        }
        to += "\"\n";
    }
}

// `value` as `size` bytes, little-endian, as the table's lookups decode it.
void append_number(std::string& to, std::uint64_t value, unsigned size) {
    for (unsigned i = 0; i < size; ++i) to += static_cast<char>((value >> (8 * i)) & 0xff);
}

// 64 hexadecimal digits as the 32 bytes they stand for.
bool append_sum(std::string& to, std::string_view hex) {
    if (hex.size() != 64 || hex.find_first_not_of("0123456789abcdef") != std::string_view::npos) return false;
    const auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    for (std::size_t i = 0; i < 64; i += 2) to += static_cast<char>(digit(hex[i]) * 16 + digit(hex[i + 1]));
    return true;
}

int table(const std::string& name, const std::string& exported, const std::string& use_asm,
          const std::vector<std::vector<std::string>>& list, const std::string& table_path, std::string_view index) {
    if (const int status = check_name(name); status != 0) return status;
    (void)exported;
    // What each unit's index says of a symbol: its length, its SHA-256 and
    // its offset in the unit's blob.
    struct fact {
        std::string length, sum, offset;
    };
    std::map<std::string, fact, std::less<>> facts;
    for (const std::string& line : lines_of(index)) {
        const std::vector<std::string_view> f = fields_of(line);
        const auto field = [&](std::size_t i) { return std::string(f.size() > i ? f[i] : ""); };
        facts[std::string(f[0])] = {field(1), field(2), field(3)};
    }
    std::string records, sums, names, types, type_at, units, unit_cases;
    std::map<std::string, unsigned, std::less<>> type_index;
    std::set<std::string> unit_seen;
    bool compressed = false;
    unsigned count = 0;
    const auto number = [](const std::string& text, std::uint64_t& value) {
        if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos) return false;
        value = std::stoull(text);
        return true;
    };
    for (const std::vector<std::string>& f : list) {
        const std::string& entry = f[0];
        const std::string& symbol = f.size() > 2 ? f[2] : f.back();
        const auto here = facts.find(symbol);
        // The list and the indexes come from one plan unless another build
        // of the same tree changed the plan after this one's units ran.
        if (here == facts.end())
            return say(joined({"no index of collection ", name, " holds '", entry, "' (", f.size() > 1 ? f[1] : "",
                               ", ", symbol, "): its files changed while the build ran; build again"}));
        ++count;
        if (f.size() > 4 && f[4] == "gzip-only") compressed = true;
        const std::string type = f.size() > 3 && !f[3].empty() ? f[3] : "application/octet-stream";
        auto [label, added] = type_index.try_emplace(type, static_cast<unsigned>(type_index.size()));
        if (added) {
            append(type_at, {"    ", std::to_string(types.size()), ",\n"});
            types.append(type).push_back('\0');
        }
        const std::string function = unit_function(symbol);
        const std::string unit_number = function.substr(function.rfind('_') + 1);
        if (unit_seen.insert(function).second) {
            append(units, {"HEXARRAY_UNIT_FUNCTION ", function, "(size_t offset);\n"});
            append(unit_cases, {"    case ", unit_number, ":\n        return ", function, "(offset);\n"});
        }
        std::uint64_t size = 0, offset = 0, gzip_size = 0, unit = 0;
        unsigned how = 0;
        bool fine = number(here->second.length, size) && number(unit_number, unit) &&
                    (here->second.offset == "-" || number(here->second.offset, offset));
        if (const auto packed = facts.find(symbol + "_gz"); fine && packed != facts.end()) {
            how = here->second.offset == "-" ? 1 : 2;
            std::uint64_t gz_offset = 0;
            fine = number(packed->second.length, gzip_size) && number(packed->second.offset, gz_offset);
            if (how == 1) offset = gz_offset;
        } else if (here->second.offset == "-") {
            fine = false;
        }
        if (!fine || offset % blob_align != 0 || !append_sum(sums, here->second.sum))
            return say(joined({"the index of collection ", name, " holds no length, offset or SHA-256 of '", entry,
                               "' (", symbol, "); build again"}));
        if (size > max_file_size)
            return say(joined({"collection ", name, ": '", entry, "' (", f.size() > 1 ? f[1] : "",
                               ") is larger than the 1 TiB a file of a collection can be"}));
        if (names.size() > 0xffffffffu || offset / blob_align > 0xffffffffu || unit >= max_units ||
            label->second >= max_media_types || gzip_size > max_gzip_size)
            return say(joined({"collection ", name, ": '", entry, "' is beyond what the table's records hold",
                               " (4 GiB of names, 64 GiB a unit, 64 units, 256 media types, 4 GiB of gzip'd bytes",
                               " a file); split the collection"}));
        append_number(records, names.size(), 4);
        append_number(records, unit | how << 6, 1);
        append_number(records, label->second, 1);
        append_number(records, offset / blob_align, 4);
        append_number(records, size, 5);
        append_number(records, gzip_size, 4);
        names.append(entry).push_back('\0');
    }
    if (type_at.empty()) type_at = "    0\n";
    if (names.empty()) names.push_back('\0');
    // The C string's own 0 ends it, and the last name or type with it.
    std::string data = records + sums + names;
    data.pop_back();
    if (!types.empty()) types.pop_back();
    // The assembler's way includes the data from a file of its own, named
    // by its hash as a unit's blob is, so that the table's text changes
    // whenever its data does; a table that takes no assembler's include
    // names no path of this machine.
    // One run at a time writes the table and removes the data of earlier
    // tables, so that none removes the data another's table names.
    const folder_lock lock(table_path + ".hexarray-lock", true);
    const std::string data_sum = sha256_of(records + sums + names);
    // The data and the file of its path are named by the collection, not by
    // the table's own name (CMake's NAME.c, Meson's and Make's NAME_table.c),
    // since the table's text names that file: each build system writes the
    // same text for the same tree.
    const std::size_t slash = table_path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : table_path.substr(0, slash);
    const std::string stem_path = (slash == std::string::npos ? "" : dir + "/") + name + "_table";
    const std::string data_path = stem_path + "." + data_sum;
    // The path goes in a file of its own beside the table, which only the
    // assembler's way includes.
    const std::string incbin_file = stem_path + ".incbin";
    const std::string incbin(name_of(incbin_file));
    if (use_asm != "1") ::unlink(incbin_file.c_str());
    if (use_asm == "1") {
        struct stat st {};
        if (::stat(data_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
            static_cast<std::size_t>(st.st_size) != data.size() + 1)
            if (place(data_path, records + sums + names, false) != 0) return 1;
        const std::uint8_t head[4] = {};
        const std::string header = asset_header_text(absolute_path(data_path), head, data.size() + 1, data_sum);
        const std::size_t incbin_at = header.find('\n', header.find("HEXARRAY_ASSET_INCBIN_NAME")) + 1;
        if (write_if_changed(incbin_file, header.substr(incbin_at, header.find('\n', incbin_at) - incbin_at) + "\n") !=
            0)
            return say("cannot write " + incbin_file);
    }
    std::string text;
    for (std::string line : lines_of(templates::collection_table())) {
        std::string* literal = nullptr;
        if (line == "HEXARRAY_DATA")
            literal = &data;
        else if (line == "HEXARRAY_TYPES")
            literal = &types;
        if (literal != nullptr) {
            append_literal(text, *literal);
            text.back() = ';';
            text += "\n";
        } else if (line == "HEXARRAY_UNITS") {
            text += units;
        } else if (line == "HEXARRAY_UNIT_CASES") {
            text += unit_cases;
        } else if (line == "HEXARRAY_TYPE_AT") {
            text += type_at;
        } else {
            replace_every(line, "@HEXARRAY_COMPRESSED@", compressed ? "1" : "0");
            replace_every(line, "@HEXARRAY_USE_ASM@", use_asm);
            replace_every(line, "@HEXARRAY_DATA_PATH@", incbin);
            replace_every(line, "@HEXARRAY_DATA_SIZE@", std::to_string(data.size() + 1));
            replace_every(line, "@HEXARRAY_DATA_SHA256@", data_sum);
            replace_every(line, "@HEXARRAY_NAMES_SIZE@", std::to_string(names.size()));
            replace_every(line, "@HEXARRAY_COLLECTION@", name);
            replace_every(line, "@HEXARRAY_COUNT@", std::to_string(count));
            replace_every(line, "@HEXARRAY_VISIBILITY@", templates::visibility_guard);
            text.append(line).append("\n");
        }
    }
    text += unit_mark_lines(text);
    // The step runs in every build: a table written again with the same
    // bytes would be compiled again.
    if (place(table_path, text, true) != 0) return 1;
    // The data of the tables written before, which this one no longer
    // includes, go: each is named by the collection's table stem and a hash,
    // or, written by an earlier hexarray, by the table's own stem.
    const std::string stem(name_of(stem_path)), old_stem(name_of(blob_stem(table_path)));
    const auto earlier_data = [&](const std::string& entry, const std::string& s) {
        return entry.size() == s.size() + 65 && entry.starts_with(s + ".") &&
               entry.substr(s.size() + 1).find_first_not_of("0123456789abcdef") == std::string::npos;
    };
    for (const std::string& entry : names_in(dir))
        if ((earlier_data(entry, stem) || earlier_data(entry, old_stem)) &&
            (use_asm != "1" || entry != name_of(data_path)))
            ::unlink(joined({dir, "/", entry}).c_str());
    return 0;
}

std::vector<std::vector<std::string>> read_list(std::string_view text) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : lines_of(text)) {
        std::vector<std::string> row;
        for (const std::string_view f : fields_of(line)) row.emplace_back(f);
        rows.push_back(std::move(row));
    }
    return rows;
}

// --- all -------------------------------------------------------------------

// A path as Make and Ninja read it in a dependency file.
std::string depfile_escaped(std::string_view path) {
    std::string out;
    for (const char c : path) {
        if (c == ' ' || c == '#') out += '\\';
        if (c == '$') out += '$';
        out += c;
    }
    return out;
}

int all(const planned& p) {
    const options& o = p.o;
    const std::string& name = o.name;
    // One run at a time writes the collection, so that the table it writes
    // last holds the lengths and hashes of the units it left, never those of
    // a run that read the files before they changed.
    const folder_lock lock(o.out + "/" + name + ".hexarray-lock", true);
    if (const int status = header(name, o.exported, o.out, o.out, true); status != 0) return status;
    std::string indexes;
    // One listing of the folder serves every unit's check of its outputs.
    const name_set listed = names_in(o.out);
    for (unsigned i = 0; i < p.plan.units; ++i) {
        const std::string source =
            o.out + "/" + name + (p.plan.units == 1 ? "_files.c" : "_files_" + std::to_string(i) + ".c");
        std::vector<unit_entry> list;
        for (const collection_entry& e : p.plan.entries) {
            if (e.unit != i) continue;
            const auto st = p.stats.find(e.path);
            list.push_back({e.path, e.symbol, e.compress != "-", e.compress == "gzip-only",
                            st == p.stats.end() ? nullptr : &st->second});
        }
        std::string index;
        if (const int status = unit(o.use_asm, o.use_embed, o.text == "1", list, source, index, true, &listed);
            status != 0)
            return status;
        if (i < o.objects.size())
            if (const int status = renew_stale_object(source, o.objects[i]); status != 0) return status;
        indexes += index;
    }
    std::vector<std::vector<std::string>> rows;
    for (const collection_entry& e : p.plan.entries) rows.push_back({e.name, e.path, e.symbol, e.type, e.compress});
    if (const int status = table(name, o.exported, o.use_asm, rows, o.out + "/" + name + "_table.c", indexes);
        status != 0)
        return status;
    if (const int status = renew_stale_object(o.out + "/" + name + "_table.c", o.table_object); status != 0)
        return status;
    if (!o.depfile.empty()) {
        std::vector<std::string> read;
        for (const collection_entry& e : p.plan.entries) read.push_back(depfile_escaped(e.path));
        for (const std::string& d : p.plan.dirs) read.push_back(depfile_escaped(d));
        std::string text = depfile_escaped(o.stamp.empty() ? o.out + "/" + name + "_table.c" : o.stamp) + ":";
        for (const std::string& r : read) text += " \\\n  " + r;
        text += "\n";
        // A rule of its own for each, as gcc -MP writes them, so that Make
        // takes one removed since for a change rather than stop.
        for (const std::string& r : read) text += "\n" + r + ":\n";
        if (place(o.depfile, text, false) != 0) return 1;
    }
    if (!o.stamp.empty() && place(o.stamp, "", false) != 0) return 1;
    return 0;
}

}  // namespace

int plan_collection(const std::vector<std::string>& args, collection_plan& plan) {
    planned p;
    const int status = make_plan(args, p);
    plan = std::move(p.plan);
    return status;
}

namespace {

// The named options of header, unit and table: each of `single` at most
// once, each of `repeated` any number of times, nothing else.
parsed_options read_named(const std::vector<std::string>& args, std::initializer_list<std::string_view> single,
                          std::initializer_list<std::string_view> repeated) {
    return parse_options(args, {.single = std::span(single.begin(), single.size()),
                                .repeated = std::span(repeated.begin(), repeated.size()),
                                .once = true,
                                .where = operands::none});
}

// A command line the step cannot take: its usage, and 2.
int usage_of(std::string_view usage) {
    (void)say(joined({"usage: hexarray-embed collection ", usage}));
    return 2;
}

bool all_given(const parsed_options& o, std::initializer_list<std::string_view> names) {
    return std::all_of(names.begin(), names.end(), [&](std::string_view n) { return o.has(n); });
}

bool flags_fine(const parsed_options& o, std::initializer_list<std::string_view> names) {
    return std::all_of(names.begin(), names.end(), [&](std::string_view n) {
        const std::string_view* v = o.value(n);
        return v == nullptr || *v == "0" || *v == "1";
    });
}

}  // namespace

int embed_collection(const std::vector<std::string>& args) {
    constexpr std::string_view usage = "usage: hexarray-embed collection (plan | all | header | unit | table) ...";
    if (args.empty()) {
        (void)say(usage);
        return 2;
    }
    const std::string& command = args.front();
    const std::vector<std::string> rest(std::next(args.begin()), args.end());
    if (command == "plan" || command == "all") {
        if (rest.empty() || !rest[0].starts_with("--"))
            return usage_of(command + " --name NAME --out DIR [--compress gzip|gzip-only] [OPTION...] [--] [FILE...]");
        planned p;
        if (const int status = make_plan(rest, p); status != 0) return status;
        return command == "plan" ? write_plan(p) : all(p);
    }
    parsed_options o;
    const auto value = [&](std::string_view name) { return o.value_or(name, ""); };
    if (command == "header") {
        constexpr std::string_view header_usage = "header --name NAME --export 0|1 --out DIR [--types DIR]";
        o = read_named(rest, {"--name", "--export", "--out", "--types"}, {});
        if (!o.ok() || !all_given(o, {"--name", "--export", "--out"}) || !flags_fine(o, {"--export"}))
            return usage_of(header_usage);
        const std::string out = value("--out"), types = value("--types");
        return header(value("--name"), value("--export"), out, !types.empty() ? types : out, true);
    }
    if (command == "unit") {
        constexpr std::string_view unit_usage =
            "unit --use-asm 0|1 --use-embed 0|1 --text 0|1 --list LIST --output UNIT --index INDEX "
            "[--compiler WORD]... [--object OBJECT]";
        o = read_named(rest, {"--use-asm", "--use-embed", "--text", "--list", "--output", "--index", "--object"},
                       {"--compiler"});
        if (!o.ok() || !all_given(o, {"--use-asm", "--use-embed", "--text", "--list", "--output", "--index"}) ||
            !flags_fine(o, {"--use-asm", "--use-embed", "--text"}))
            return usage_of(unit_usage);
        std::string use_asm = value("--use-asm"), use_embed = value("--use-embed");
        bool text_wanted = value("--text") == "1";
        if (takes_text_alone(o.values("--compiler"))) use_asm = use_embed = "0", text_wanted = true;
        const std::string list_path = value("--list");
        std::string text;
        if (!read_whole(list_path, text)) return say("cannot read " + list_path);
        std::vector<unit_entry> list;
        for (const std::vector<std::string>& row : read_list(text))
            if (row.size() >= 3)
                list.push_back({row[1], row[2], row.size() > 4 && (row[4] == "gzip" || row[4] == "gzip-only"),
                                row.size() > 4 && row[4] == "gzip-only"});
        std::string index;
        if (const int status = unit(use_asm, use_embed, text_wanted, list, value("--output"), index, false);
            status != 0)
            return status;
        if (const int status = renew_stale_object(value("--output"), value("--object")); status != 0) return status;
        return place(value("--index"), index, true);
    }
    if (command == "table") {
        constexpr std::string_view table_usage =
            "table --name NAME --export 0|1 --use-asm 0|1 --list LIST --output TABLE --index INDEX [--index INDEX]... "
            "[--object OBJECT]";
        o = read_named(rest, {"--name", "--export", "--use-asm", "--list", "--output", "--object"}, {"--index"});
        if (!o.ok() || !all_given(o, {"--name", "--export", "--use-asm", "--list", "--output"}) ||
            !flags_fine(o, {"--export", "--use-asm"}) || o.values("--index").empty())
            return usage_of(table_usage);
        const std::string name = value("--name");
        if (const int status = check_name(name); status != 0) return status;
        std::string index, text;
        for (const std::string& path : o.values("--index")) {
            std::string part;
            if (!read_whole(path, part))
                return say(joined({"cannot read the index '", path, "' of collection ", name}));
            index += part;
        }
        if (!read_whole(value("--list"), text))
            return say(joined({"cannot read the list '", value("--list"), "' of collection ", name}));
        if (const int status =
                table(name, value("--export"), value("--use-asm"), read_list(text), value("--output"), index);
            status != 0)
            return status;
        return renew_stale_object(value("--output"), value("--object"));
    }
    (void)say(usage);
    return 2;
}

}  // namespace hexarray::embed

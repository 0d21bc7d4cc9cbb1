#include "web/web_kept_store.h"

#include <algorithm>

#include "keeping/kept_record.h"
#include "web/page_calls.h"

// The page's side is in page/keeping.js (Ashcomb.kept*), the calls in
// page_calls.h.

namespace ashcomb {

namespace {

// What a call above has to give, read through a buffer that grows to fit
// up to `limit` bytes; the length alone when it is larger. The first try
// holds a record of the usual size whole.
template <typename Call>
int fetchText(Call call, std::string& text, std::size_t limit) {
    text.assign(4096, '\0');
    int length = call(text.data(), static_cast<int>(text.size()));
    if (length >= static_cast<int>(text.size()) && static_cast<std::size_t>(length) <= limit) {
        text.assign(static_cast<std::size_t>(length) + 1, '\0');
        length = call(text.data(), static_cast<int>(text.size()));
    }
    text.resize(length >= 0 && static_cast<std::size_t>(length) < text.size() ? static_cast<std::size_t>(length) : 0);
    return length;
}

}  // namespace

std::vector<KeptEntry> WebKeptStore::entries() {
    std::string ids;
    fetchText([](char* out, int size) { return web_kept_ids(out, size); }, ids, 1 << 20);
    // Made to size at once and filled in place (the page's build is smaller
    // without a growing vector of entries).
    std::vector<KeptEntry> found(ids.empty() ? 0 : 1 + static_cast<std::size_t>(std::count(ids.begin(), ids.end(), '\n')));
    std::size_t filled = 0;
    for (std::size_t at = 0; at < ids.size();) {
        std::size_t end = ids.find('\n', at);
        if (end == std::string::npos) end = ids.size();
        KeptEntry& e = found[filled];
        e.id = ids.substr(at, end - at);
        at = end + 1;
        const int length = fetchText([&](char* out, int size) { return web_kept_read(e.id.c_str(), out, size); },
                                     e.bytes, kMaxKeptRecordBytes);
        if (length < 0) continue;  // gone since the list was made (another tab): the place is used again
        // A later version's record is left to the pages of that version: an
        // older build still open in another tab neither reads nor moves it.
        if (keptRecordVersion(e.bytes) > kKeptRecordVersion) continue;
        e.refusal = static_cast<std::size_t>(length) > kMaxKeptRecordBytes ? kKeptRecordTooLarge : "";
        e.inUse = web_kept_in_use(e.id.c_str()) != 0;
        ++filled;
    }
    while (found.size() > filled) found.pop_back();
    return found;
}

std::string WebKeptStore::where(const std::string& id) const { return "the browser's storage, ashcomb.kept." + id; }

bool WebKeptStore::take(const std::string& id) { return web_kept_take(id.c_str()) != 0; }

void WebKeptStore::keep(const std::string& record) {
    web_kept_keep(record.data(), static_cast<int>(record.size()));
}

void WebKeptStore::drop() { web_kept_drop(); }

std::string WebKeptStore::setAside(const std::string& id) {
    std::string key;
    fetchText([&](char* out, int size) { return web_kept_set_aside(id.c_str(), out, size); }, key, 4096);
    return key;
}

void WebKeptStore::discard(const std::string& id) { web_kept_discard(id.c_str()); }

}  // namespace ashcomb

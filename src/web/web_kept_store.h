// The page's store of kept characters: the browser's localStorage, one item
// per character in progress ("ashcomb.kept." and its id), the record
// written whole after every key by a synchronous setItem (the browser holds
// it from then on, so a reload, a closed or a crashed tab loses at most the
// key in flight). The page's side (page/keeping.js, the kept* methods) names the
// entries another tab of the page has open (each tab holds a Web Lock for
// its life, which the browser lets go of however the tab ends), and tells
// the player once when the browser refuses its storage; the run plays on
// keeping nothing.
#pragma once

#include "keeping/kept_store.h"

namespace ashcomb {

class WebKeptStore final : public KeptStore {
public:
    // Never a problem at the start: a refusal is the page's to tell, and the
    // character is played all the same.
    std::string problem() const override { return ""; }
    std::vector<KeptEntry> entries() override;
    std::string where(const std::string& id) const override;
    bool take(const std::string& id) override;
    void keep(const std::string& record) override;
    void drop() override;
    // Moves the entry under a storage key of its own ("ashcomb.aside." and
    // its id), which it returns; the player may remove such entries from
    // the page. A record a later version wrote is never listed (entries()),
    // so never moved.
    std::string setAside(const std::string& id) override;
    void discard(const std::string& id) override;
};

}  // namespace ashcomb

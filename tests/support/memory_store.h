// A store of kept records in memory, for the tests of keeping: it holds the
// entries, remembers every record it was handed and what was set aside,
// discarded or taken, and can play another program run that has an entry.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "keeping/kept_store.h"

namespace ashcomb {

class MemoryStore : public KeptStore {
public:
    std::string problem() const override { return folderProblem; }

    std::vector<KeptEntry> entries() override {
        std::vector<KeptEntry> list;
        for (const auto& [id, bytes] : records) {
            KeptEntry e{id, bytes, "", inUse.count(id) > 0, ""};
            if (auto r = refused.find(id); r != refused.end()) {
                e.bytes.clear();
                e.refusal = r->second;
            }
            list.push_back(e);
        }
        return list;
    }
    std::string where(const std::string& id) const override { return "/kept/" + id; }
    bool take(const std::string& id) override {
        if (inUse.count(id)) return false;
        own = id;
        taken.push_back(id);
        return true;
    }
    void keep(const std::string& record) override {
        if (own.empty()) own = "new-" + std::to_string(++made);
        records[own] = record;
        handed.push_back(record);
    }
    void drop() override {
        ++drops;
        if (!own.empty()) records.erase(own);
        own.clear();
    }
    std::string setAside(const std::string& id) override {
        setAsideIds.push_back(id);
        records.erase(id);
        refused.erase(id);
        return setAsideNowhere ? std::string() : where(id) + ".bad";
    }
    void discard(const std::string& id) override {
        discarded.push_back(id);
        records.erase(id);
    }

    // The record of this run's character as it is now ("" when none).
    std::string current() const {
        auto it = records.find(own);
        return it == records.end() ? std::string() : it->second;
    }

    std::map<std::string, std::string> records;
    std::set<std::string> inUse;                // held by another program run
    std::map<std::string, std::string> refused;  // id -> why the store did not read it
    std::string folderProblem;
    bool setAsideNowhere = false;  // a store that drops what it sets aside
    std::string own;  // this run's entry
    int made = 0;
    int drops = 0;
    std::vector<std::string> handed, setAsideIds, discarded, taken;
};

}  // namespace ashcomb

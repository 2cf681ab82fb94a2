#pragma once

#include "common/Expected.h"

#include <optional>
#include <utility>
#include <vector>

namespace quintarel {

// What one change to a list file left behind.
template <typename Item> struct ListFileUpdate {
    std::vector<Item> list;          // the list as it stands now, written or not
    std::optional<Error> readError;  // the file did not read: the change went to the caller's list
    std::optional<Error> writeError; // the file was left as it was
};

// Re-reads a list file that another window of the program may have written since, applies one
// change to what it holds and writes that back, so that nothing the other window added is lost.
// When the file does not read (it is set aside then), the change goes to `held`, the caller's copy.
template <typename Item, typename Read, typename Write, typename Change>
ListFileUpdate<Item> UpdateListFile(const std::vector<Item>& held, Read read, Write write, Change change) {
    ListFileUpdate<Item> update;
    Expected<std::vector<Item>> onDisk = read();
    if (onDisk) {
        update.list = std::move(onDisk).value();
    } else {
        update.readError = onDisk.error();
        update.list = held;
    }
    change(update.list);
    if (Status written = write(update.list); !written)
        update.writeError = written.error();
    return update;
}

} // namespace quintarel

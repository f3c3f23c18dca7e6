#pragma once

#include <string>
#include <vector>

#include "base/json.h"

namespace tw::json {

/// The strings of the array at `path`, in order and without its other elements. None when there is no array.
inline std::vector<std::string> texts_at(const Value& root, KeyPath path) {
    std::vector<std::string> texts;
    const auto* array = find(root, path);
    if (array == nullptr || !array->is_array()) return texts;
    for (const auto& element : *array) {
        if (element.is_string()) texts.push_back(element.get<std::string>());
    }
    return texts;
}

}  // namespace tw::json

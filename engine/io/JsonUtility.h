#pragma once

#include "engine/core/Result.h"
#include "engine/io/Json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

/// Maps plain records to compact JSON and back. A record lists its fields once, in declaration
/// order, with a member template:
///
///   struct Currencies {
///       int Coins = 0;
///       template <class V> void VisitFields(V& v) { v("Coins", Coins); }
///   };
///
/// Fields may be bool, integers, floats, std::string, enumerations (stored as their integer),
/// records, std::vector and std::optional of those, and engine::Json. Keys are written in the
/// order listed. Reading never throws: bad text or a field of the wrong type is an error result
/// naming the field, and the record is left untouched.
class JsonUtility {
public:
    template <class T> static Json ToJsonValue(const T& record);
    template <class T> static std::string ToJson(const T& record) { return DumpJson(ToJsonValue(record)); }

    /// A new record from text: fields whose keys are absent keep their defaults.
    template <class T> static Result<T> FromJson(std::string_view text);
    /// As FromJson, but a key the record (or a record inside it) does not have is an error naming
    /// it: for designer files, where a misspelt key must not silently read as its default.
    template <class T> static Result<T> FromJsonStrict(std::string_view text);
    /// Replaces only the fields whose keys are present in the text.
    template <class T> static Status FromJsonOverwrite(std::string_view text, T& record);
    template <class T> static Status FromJsonValueOverwrite(const Json& value, T& record);
};

namespace json_detail {

struct Probe {
    template <class F> void operator()(const char*, F&) {}
};
template <class T>
concept Record = requires(T& t, Probe& p) {
    t.VisitFields(p);
};

template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};

template <class T> Json Write(const T& value);

struct Writer {
    Json& out;
    template <class F> void operator()(const char* key, const F& field) { out[key] = Write(field); }
};

template <class T> Json Write(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value;
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<std::underlying_type_t<T>>(value);
    } else if constexpr (std::is_arithmetic_v<T>) {
        return value;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return value;
    } else if constexpr (std::is_same_v<T, Json>) {
        return value;
    } else if constexpr (IsOptional<T>::value) {
        return value ? Write(*value) : Json(nullptr);
    } else if constexpr (IsVector<T>::value) {
        Json array = Json::array();
        for (const auto& item : value)
            array.push_back(Write(item));
        return array;
    } else {
        static_assert(Record<T>, "JsonUtility: field type is not supported");
        Json object = Json::object();
        Writer writer{object};
        // VisitFields is one template for reading and writing; writing does not change the record.
        const_cast<T&>(value).VisitFields(writer);
        return object;
    }
}

inline Status Mismatch(const std::string& path, const char* expected, const Json& found) {
    return Status::Fail("field '" + path + "': expected " + expected + ", found " + JsonTypeName(found));
}

template <class I> Status ReadInteger(const Json& j, I& out, const std::string& path) {
    using Limits = std::numeric_limits<I>;
    auto fits = [](long double v) {
        return v >= static_cast<long double>(Limits::min()) && v <= static_cast<long double>(Limits::max());
    };
    if (j.is_number_unsigned()) {
        const auto v = j.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(Limits::max()))
            return Status::Fail("field '" + path + "': " + std::to_string(v) + " is out of range");
        out = static_cast<I>(v);
        return Status::Ok();
    }
    if (j.is_number_integer()) {
        const auto v = j.get<std::int64_t>();
        if (!fits(static_cast<long double>(v)))
            return Status::Fail("field '" + path + "': " + std::to_string(v) + " is out of range");
        out = static_cast<I>(v);
        return Status::Ok();
    }
    if (j.is_number_float()) {
        const double v = j.get<double>();
        if (std::trunc(v) != v || !fits(static_cast<long double>(v)))
            return Status::Fail("field '" + path + "': expected a whole number, found " + j.dump());
        out = static_cast<I>(v);
        return Status::Ok();
    }
    if (j.is_string()) {
        // Remote and hand-written values give integers as quoted decimal digits.
        const std::string& s = j.get_ref<const std::string&>();
        I v{};
        const char* begin = s.data();
        const char* end = s.data() + s.size();
        if (begin != end && *begin == '+')
            ++begin;
        auto [ptr, ec] = std::from_chars(begin, end, v);
        if (s.empty() || ec != std::errc() || ptr != end)
            return Status::Fail("field '" + path + "': \"" + s + "\" is not a whole number in range");
        out = v;
        return Status::Ok();
    }
    return Mismatch(path, "a whole number", j);
}

template <class T> Status Read(const Json& j, T& out, const std::string& path, bool strict = false);

struct Reader {
    const Json& object;
    const std::string& prefix;
    bool strict = false;
    Status status = Status::Ok();
    std::size_t found = 0;
    template <class F> void operator()(const char* key, F& field) {
        if (!status.ok())
            return;
        auto it = object.find(key);
        if (it == object.end())
            return;
        ++found;
        status = Read(*it, field, prefix.empty() ? std::string(key) : prefix + "." + key, strict);
    }
};

/// Collects the keys a record lists.
struct KeyLister {
    std::vector<std::string_view> keys;
    template <class F> void operator()(const char* key, F&) { keys.emplace_back(key); }
};

template <class T> Status Read(const Json& j, T& out, const std::string& path, bool strict) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean())
            return Mismatch(path, "true or false", j);
        out = j.get<bool>();
        return Status::Ok();
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> raw{};
        Status s = ReadInteger(j, raw, path);
        if (s.ok())
            out = static_cast<T>(raw);
        return s;
    } else if constexpr (std::is_integral_v<T>) {
        return ReadInteger(j, out, path);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (j.is_number()) {
            // A number the field cannot hold (1e308 for a float) is refused, not turned into
            // infinity.
            const double v = j.get<double>();
            if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<T>::max()))
                return Status::Fail("field '" + path + "': " + j.dump() + " is out of range");
            out = static_cast<T>(v);
            return Status::Ok();
        }
        if (j.is_string()) {
            const std::string& s = j.get_ref<const std::string&>();
            char* end = nullptr;
            const double v = std::strtod(s.c_str(), &end);
            if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(v) ||
                std::fabs(v) > static_cast<double>(std::numeric_limits<T>::max()))
                return Status::Fail("field '" + path + "': \"" + s + "\" is not a number");
            out = static_cast<T>(v);
            return Status::Ok();
        }
        return Mismatch(path, "a number", j);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (j.is_null()) {
            out.clear();
            return Status::Ok();
        }
        if (!j.is_string())
            return Mismatch(path, "a text", j);
        out = j.get<std::string>();
        return Status::Ok();
    } else if constexpr (std::is_same_v<T, Json>) {
        out = j;
        return Status::Ok();
    } else if constexpr (IsOptional<T>::value) {
        if (j.is_null()) {
            out.reset();
            return Status::Ok();
        }
        typename T::value_type value = out ? *out : typename T::value_type{};
        Status s = Read(j, value, path, strict);
        if (s.ok())
            out = std::move(value);
        return s;
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array())
            return Mismatch(path, "an array", j);
        T items;
        items.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            typename T::value_type item{};
            Status s = Read(j[i], item, path + "[" + std::to_string(i) + "]", strict);
            if (!s.ok())
                return s;
            items.push_back(std::move(item));
        }
        out = std::move(items);
        return Status::Ok();
    } else {
        static_assert(Record<T>, "JsonUtility: field type is not supported");
        if (!j.is_object())
            return Mismatch(path.empty() ? std::string("(record)") : path, "an object", j);
        Reader reader{j, path, strict};
        out.VisitFields(reader);
        if (reader.status.ok() && strict && reader.found != j.size()) {
            KeyLister lister;
            out.VisitFields(lister);
            for (auto it = j.begin(); it != j.end(); ++it) {
                if (std::find(lister.keys.begin(), lister.keys.end(), it.key()) != lister.keys.end())
                    continue;
                std::string known;
                for (std::string_view k : lister.keys)
                    known += (known.empty() ? "" : ", ") + std::string(k);
                const std::string where = path.empty() ? std::string() : path + ".";
                return Status::Fail("field '" + where + it.key() + "': unknown key (known keys: " + known +
                                    ")");
            }
        }
        return reader.status;
    }
}

} // namespace json_detail

template <class T> Json JsonUtility::ToJsonValue(const T& record) { return json_detail::Write(record); }

template <class T> Status JsonUtility::FromJsonValueOverwrite(const Json& value, T& record) {
    static_assert(json_detail::Record<T>, "FromJson works on records");
    if (!value.is_object())
        return Status::Fail(std::string("expected a JSON object, found ") + JsonTypeName(value));
    T copy = record; // only a fully read record replaces the original
    Status s = json_detail::Read(value, copy, std::string());
    if (s.ok())
        record = std::move(copy);
    return s;
}

template <class T> Status JsonUtility::FromJsonOverwrite(std::string_view text, T& record) {
    Result<Json> parsed = ParseJson(text);
    if (!parsed.ok())
        return Status::Fail(parsed.error());
    return FromJsonValueOverwrite(parsed.value(), record);
}

template <class T> Result<T> JsonUtility::FromJsonStrict(std::string_view text) {
    static_assert(json_detail::Record<T>, "FromJson works on records");
    Result<Json> parsed = ParseJson(text);
    if (!parsed.ok())
        return Result<T>::Fail(parsed.error());
    if (!parsed.value().is_object())
        return Result<T>::Fail(std::string("expected a JSON object, found ") + JsonTypeName(parsed.value()));
    T record{};
    Status s = json_detail::Read(parsed.value(), record, std::string(), true);
    if (!s.ok())
        return Result<T>::Fail(s.error());
    return Result<T>::Ok(std::move(record));
}

template <class T> Result<T> JsonUtility::FromJson(std::string_view text) {
    T record{};
    Status s = FromJsonOverwrite(text, record);
    if (!s.ok())
        return Result<T>::Fail(s.error());
    return Result<T>::Ok(std::move(record));
}

} // namespace engine

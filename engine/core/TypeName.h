#pragma once

#include <string>
#include <typeinfo>

namespace engine {

/// The readable, namespace-qualified name of a type with "." between the parts
/// ("Zorv.Audio.SoundSystem"), for log lines and object names.
std::string DottedTypeName(const std::type_info& type);

template <class T> std::string DottedTypeName() { return DottedTypeName(typeid(T)); }

} // namespace engine

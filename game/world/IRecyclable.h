#pragma once

/// A part of a pooled object tree (a pattern, a pick-up) with run-time state of its own beyond what
/// RecycledTree puts back (local poses, activity, enabled flags, sprite colours, animator states):
/// it clears that state itself when the tree is taken back into use.
class IRecyclable {
public:
    virtual ~IRecyclable() = default;
    /// Called while the tree is still inactive, before it is activated again.
    virtual void Recycle() = 0;
};

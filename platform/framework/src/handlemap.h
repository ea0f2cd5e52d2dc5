// Handle -> object maps of one module: the permanent objects attached to handles, and
// temporary wrappers made for handles nobody attached (deleted in idle time).
#pragma once

#include <unordered_map>

template <class H, class T, H T::*Handle>
class FwHandleMap {
public:
    T* Permanent(H h) const
    {
        auto it = permanent_.find(h);
        return it == permanent_.end() ? nullptr : it->second;
    }

    T* FromHandle(H h)
    {
        if (!h)
            return nullptr;
        if (T* p = Permanent(h))
            return p;
        T*& temp = temporary_[h];
        if (!temp) {
            temp = new T;
            temp->*Handle = h;
        }
        return temp;
    }

    // `obj` becomes the object of `h`; a temporary wrapper of `h` is stale from now on.
    void Attach(H h, T* obj)
    {
        permanent_[h] = obj;
        auto temp = temporary_.find(h);
        if (temp != temporary_.end()) {
            Release(temp->second);
            temporary_.erase(temp);
        }
    }

    void Detach(H h, const T* obj)
    {
        auto it = permanent_.find(h);
        if (it != permanent_.end() && it->second == obj)
            permanent_.erase(it);
    }

    void DeleteTemporaries()
    {
        for (auto& e : temporary_)
            Release(e.second);
        temporary_.clear();
    }

    const std::unordered_map<H, T*>& PermanentObjects() const { return permanent_; }

private:
    static void Release(T* temp)
    {
        temp->*Handle = nullptr;   // borrowed: the handle is not destroyed
        delete temp;
    }
    std::unordered_map<H, T*> permanent_;
    std::unordered_map<H, T*> temporary_;
};

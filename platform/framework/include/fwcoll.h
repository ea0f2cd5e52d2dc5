// Collections: lists walked by POSITION and growable arrays.
#pragma once

#include "fwobject.h"
#include "fwstring.h"

#include <utility>
#include <vector>

#ifndef FW_POSITION_DEFINED
#define FW_POSITION_DEFINED
// Two containers with different rules for staying valid. FwList gives out its nodes as opaque
// POSITION values, so a position stays usable until its own node is removed, whatever happens to
// its neighbours; insertion goes through Link and single removal through RemoveAt, which keep the
// end pointers and the count in step. CArray wraps a std::vector and works by index, so growth may
// move its elements and end the life of pointers and references into it. Neither container checks
// positions or indexes on access, and stored pointers are never deleted, only the slots that hold
// them.
struct FwPositionTag {};
typedef FwPositionTag* POSITION;
#endif

// Doubly linked list of values; a POSITION is a node.
template <class T>
class FwList {
    // The inserting methods fill this by brace initialisation, so the order next, prev, data must
    // not change.
    struct Node {
        Node* next;
        Node* prev;
        T data;
    };
    static Node* N(POSITION p) { return reinterpret_cast<Node*>(p); }
    static POSITION P(Node* n) { return reinterpret_cast<POSITION>(n); }

public:
    FwList() = default;
    // The list owns its nodes; a member-by-member copy would make two destructors delete the same
    // ones.
    FwList(const FwList&) = delete;
    FwList& operator=(const FwList&) = delete;
    ~FwList() { RemoveAll(); }

    INT_PTR GetCount() const { return count_; }
    INT_PTR GetSize() const { return count_; }
    BOOL IsEmpty() const { return count_ == 0; }
    // The list must not be empty here: head_ is dereferenced without a test, as is tail_ in
    // GetTail.
    T& GetHead() { return head_->data; }
    const T& GetHead() const { return head_->data; }
    T& GetTail() { return tail_->data; }
    const T& GetTail() const { return tail_->data; }
    POSITION GetHeadPosition() const { return P(head_); }
    POSITION GetTailPosition() const { return P(tail_); }
    // Steps pos on before returning the element, and pos becomes null after the last one. A loop
    // that removes elements keeps the old position, calls GetNext, then passes the old one to
    // RemoveAt. A null pos must not be passed in.
    T& GetNext(POSITION& pos) { Node* n = N(pos); pos = P(n->next); return n->data; }
    const T& GetNext(POSITION& pos) const { Node* n = N(pos); pos = P(n->next); return n->data; }
    T& GetPrev(POSITION& pos) { Node* n = N(pos); pos = P(n->prev); return n->data; }
    const T& GetPrev(POSITION& pos) const { Node* n = N(pos); pos = P(n->prev); return n->data; }
    T& GetAt(POSITION pos) { return N(pos)->data; }
    const T& GetAt(POSITION pos) const { return N(pos)->data; }
    void SetAt(POSITION pos, const T& v) { N(pos)->data = v; }

    // On an empty list head_ is null, which InsertBefore takes as "at the head", so no special
    // case is needed.
    POSITION AddHead(const T& v) { return InsertBefore(P(head_), v); }
    POSITION AddTail(const T& v) { return InsertAfter(P(tail_), v); }
    POSITION InsertBefore(POSITION pos, const T& v)
    {
        Node* at = N(pos);
        // The new node gets its own links first. Inserting before C in A, C gives next = C and
        // prev = A; Link then points A and C at it.
        Node* n = at ? new Node{at, at->prev, v} : new Node{head_, nullptr, v};  // null: at the head
        Link(n);
        return P(n);
    }
    POSITION InsertAfter(POSITION pos, const T& v)
    {
        Node* at = N(pos);
        Node* n = at ? new Node{at->next, at, v} : new Node{nullptr, tail_, v};  // null: at the tail
        Link(n);
        return P(n);
    }
    // The value is copied out first because RemoveAt deletes the node that holds it.
    T RemoveHead() { T v = head_->data; RemoveAt(P(head_)); return v; }
    T RemoveTail() { T v = tail_->data; RemoveAt(P(tail_)); return v; }
    // A missing neighbour means the node was an end, so head_ or tail_ is moved instead. The
    // position is dangling afterwards.
    void RemoveAt(POSITION pos)
    {
        Node* n = N(pos);
        (n->prev ? n->prev->next : head_) = n->next;
        (n->next ? n->next->prev : tail_) = n->prev;
        delete n;
        --count_;
    }
    void RemoveAll()
    {
        while (head_) {
            Node* n = head_;
            // The next pointer has to be read before the node is deleted.
            head_ = n->next;
            delete n;
        }
        tail_ = nullptr;
        count_ = 0;
    }
    // The search starts behind `after`, so passing the last match back in finds the next one. T
    // needs an operator==.
    POSITION Find(const T& v, POSITION after = nullptr) const
    {
        for (Node* n = after ? N(after)->next : head_; n; n = n->next)
            if (n->data == v)
                return P(n);
        return nullptr;
    }
    POSITION FindIndex(INT_PTR index) const
    {
        if (index < 0)
            return nullptr;
        Node* n = head_;
        // Index 0 stops at once on the head; an index at or past the count runs off the end and
        // gives null.
        while (n && index--)
            n = n->next;
        return P(n);
    }

private:
    // Expects n's own next and prev to be set, and makes the neighbours, or the list ends, point
    // back to it.
    void Link(Node* n)
    {
        (n->prev ? n->prev->next : head_) = n;
        (n->next ? n->next->prev : tail_) = n;
        ++count_;
    }
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    INT_PTR count_ = 0;
};

class CObList : public CObject, public FwList<CObject*> {
    DECLARE_SERIAL(CObList)
public:
    // Store: the count, then each object; load: appends the objects read.
    void Serialize(CArchive& ar) override;
};

class CPtrList : public CObject, public FwList<void*> {
    DECLARE_DYNAMIC(CPtrList)
};

class CStringList : public CObject, public FwList<CString> {
    DECLARE_DYNAMIC(CStringList)
};

// A list of TYPE pointers kept in a BASE list.
template <class BASE, class TYPE>
class CTypedPtrList : public BASE {
public:
    // The stored pointer's slot is viewed as a TYPE, so assigning through the result changes the
    // list. No address adjustment takes place: TYPE must be a pointer with the same address as the
    // stored one.
    TYPE& GetHead() { return reinterpret_cast<TYPE&>(BASE::GetHead()); }
    TYPE& GetTail() { return reinterpret_cast<TYPE&>(BASE::GetTail()); }
    TYPE& GetNext(POSITION& pos) { return reinterpret_cast<TYPE&>(BASE::GetNext(pos)); }
    TYPE& GetPrev(POSITION& pos) { return reinterpret_cast<TYPE&>(BASE::GetPrev(pos)); }
    TYPE& GetAt(POSITION pos) { return reinterpret_cast<TYPE&>(BASE::GetAt(pos)); }
    TYPE RemoveHead() { return static_cast<TYPE>(BASE::RemoveHead()); }
    TYPE RemoveTail() { return static_cast<TYPE>(BASE::RemoveTail()); }
};

// Growable array of values with the framework's names.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    INT_PTR GetSize() const { return INT_PTR(v_.size()); }
    INT_PTR GetCount() const { return INT_PTR(v_.size()); }
    // Gives -1 when empty, so a loop up to and including it does not run.
    INT_PTR GetUpperBound() const { return INT_PTR(v_.size()) - 1; }
    BOOL IsEmpty() const { return v_.empty(); }
    // The second argument is accepted and ignored. Growing adds value-initialised elements,
    // shrinking destroys the surplus.
    void SetSize(INT_PTR n, INT_PTR = -1) { v_.resize(size_t(n)); }
    void RemoveAll() { v_.clear(); }
    void FreeExtra() { v_.shrink_to_fit(); }
    TYPE GetAt(INT_PTR i) const { return v_[size_t(i)]; }
    void SetAt(INT_PTR i, ARG_TYPE e) { v_[size_t(i)] = e; }
    TYPE& ElementAt(INT_PTR i) { return v_[size_t(i)]; }
    TYPE* GetData() { return v_.data(); }
    const TYPE* GetData() const { return v_.data(); }
    void SetAtGrow(INT_PTR i, ARG_TYPE e)
    {
        // With 3 elements, setting index 5 resizes to 6 and leaves 3 and 4 value-initialised.
        if (size_t(i) >= v_.size())
            v_.resize(size_t(i) + 1);
        v_[size_t(i)] = e;
    }
    INT_PTR Add(ARG_TYPE e) { v_.push_back(e); return INT_PTR(v_.size()) - 1; }
    // Returns the index of the first element appended, which is the old size.
    INT_PTR Append(const CArray& o) { INT_PTR at = GetSize(); v_.insert(v_.end(), o.v_.begin(), o.v_.end()); return at; }
    void Copy(const CArray& o) { v_ = o.v_; }
    void InsertAt(INT_PTR i, ARG_TYPE e, INT_PTR count = 1)
    {
        // An index past the end pads first: with 2 elements, inserting one at 4 gives a size of 5.
        if (size_t(i) > v_.size())
            v_.resize(size_t(i));
        v_.insert(v_.begin() + i, size_t(count), e);
    }
    // The whole range i to i + count - 1 must exist.
    void RemoveAt(INT_PTR i, INT_PTR count = 1) { v_.erase(v_.begin() + i, v_.begin() + i + count); }
    TYPE& operator[](INT_PTR i) { return v_[size_t(i)]; }
    const TYPE& operator[](INT_PTR i) const { return v_[size_t(i)]; }

private:
    std::vector<TYPE> v_;
};

class CPtrArray : public CArray<void*, void*> {};
class CUIntArray : public CArray<UINT, UINT> {};
class CDWordArray : public CArray<DWORD, DWORD> {};
class CWordArray : public CArray<WORD, WORD> {};
class CByteArray : public CArray<BYTE, BYTE> {};
// Elements are passed in as C strings and stored as CString objects.
class CStringArray : public CArray<CString, const char*> {};

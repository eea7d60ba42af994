#pragma once
// Stores: ordered, owning collections of named objects that are UBF objects themselves and register
// with the asset root. Reading a store's block replaces its contents.
#include <memory>
#include <utility>
#include <vector>

#include "assets/ubf.h"

class CWorld;

// The face a store shows the asset root.
class CCoreUBF {
public:
    virtual ~CCoreUBF() = default;
    // The store as a UBF object.
    virtual CUberFile& Owner() = 0;
    // Appends this store to the root's list; the root must exist.
    void Register();
};

class CNamedObjectSet : public CUberFile, public CCoreUBF {
public:
    CUberFile& Owner() override { return *this; }

    virtual int Count() const = 0;
    // Object i, or null when i is out of range.
    virtual CUberFile* GetAt(int index) = 0;
    // Appends a new default object and returns its index.
    virtual int AddNew() = 0;

    int CurrentIndex = 0; // the object the editors work on
};

template <class T>
class CNamedObjectArray : public CNamedObjectSet {
public:
    // A new object when line opens a block of this store's kind, else null.
    virtual std::unique_ptr<T> Create(const char* line) = 0;

    int Count() const override { return int(m_objects.size()); }
    T* GetAt(int index) override {
        return index >= 0 && index < Count() ? m_objects[size_t(index)].get() : nullptr;
    }
    const T* GetAt(int index) const {
        return index >= 0 && index < Count() ? m_objects[size_t(index)].get() : nullptr;
    }
    int AddNew() override {
        m_objects.push_back(MakeNew());
        return Count() - 1;
    }
    // The object at the current index, or null.
    T* Current() { return GetAt(CurrentIndex); }

    // Reading a block replaces the objects; the old ones are kept until the read is committed, so
    // a failed strict read can put them back.
    void BeginParse() override {
        if (!m_undoPending)
            m_previous = std::exchange(m_objects, {});
        else
            m_objects.clear();
        m_undoPending = true;
    }
    bool KeepsUndo() const override { return true; }
    void CommitParse() override {
        m_previous.clear();
        m_undoPending = false;
    }
    void AbortParse() override {
        if (m_undoPending) m_objects = std::exchange(m_previous, {});
        m_undoPending = false;
    }
    bool ParseLine(UbfTextReader& reader, char* line) override {
        std::unique_ptr<T> object = Create(line);
        if (!object) return false;
        reader.ReadObject(*object);
        m_objects.push_back(std::move(object));
        return true;
    }
    void Write(UbfTextWriter& writer) override {
        for (auto& object : m_objects) writer.WriteObject(*object);
    }

    // Appends an object made elsewhere (the editors' generated objects); returns its index.
    int Append(std::unique_ptr<T> object) {
        m_objects.push_back(std::move(object));
        return Count() - 1;
    }
    const std::vector<std::unique_ptr<T>>& Objects() const { return m_objects; }

protected:
    virtual std::unique_ptr<T> MakeNew() { return std::make_unique<T>(); }

private:
    std::vector<std::unique_ptr<T>> m_objects;
    // Transient: the objects held before a read that is not committed yet.
    std::vector<std::unique_ptr<T>> m_previous;
    bool m_undoPending = false;
};

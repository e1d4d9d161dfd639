#pragma once

#include <iterator>
#include <memory>
#include <vector>

class TreeItem;
using TreeItemPtr = std::shared_ptr<TreeItem>;

// The child list of a tree item: the vector-like part of std::vector that trees use, over a vector
// made on first use. Most items of a listing are files that never get children, and their empty list
// is one null pointer instead of a vector's three. Iterators are plain pointers; any change of the list
// invalidates them, as with a vector.
class TreeItemList {
public:
    using value_type = TreeItemPtr;
    using iterator = TreeItemPtr*;
    using const_iterator = const TreeItemPtr*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    TreeItemList() = default;
    TreeItemList(const TreeItemList& other)
        : m_items(other.empty() ? nullptr : std::make_unique<Items>(*other.m_items))
    {
    }
    TreeItemList(TreeItemList&&) noexcept = default;
    TreeItemList& operator=(const TreeItemList& other)
    {
        if (this != &other)
            *this = TreeItemList(other);
        return *this;
    }
    TreeItemList& operator=(TreeItemList&&) noexcept = default;

    iterator begin() { return m_items ? m_items->data() : nullptr; }
    iterator end() { return begin() + size(); }
    const_iterator begin() const { return m_items ? m_items->data() : nullptr; }
    const_iterator end() const { return begin() + size(); }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    size_t size() const { return m_items ? m_items->size() : 0; }
    bool empty() const { return size() == 0; }
    size_t capacity() const { return m_items ? m_items->capacity() : 0; }
    TreeItemPtr& operator[](size_t index) { return (*m_items)[index]; }
    const TreeItemPtr& operator[](size_t index) const { return (*m_items)[index]; }

    void push_back(TreeItemPtr item) { items().push_back(std::move(item)); }
    iterator insert(const_iterator position, TreeItemPtr item)
    {
        const auto at = position - begin();
        Items& list = items();
        return &*list.insert(list.begin() + at, std::move(item));
    }
    iterator erase(const_iterator position)
    {
        const auto at = position - begin();
        m_items->erase(m_items->begin() + at);
        return begin() + at;
    }
    // Frees the list's room too.
    void clear() { m_items.reset(); }
    void shrink_to_fit()
    {
        if (empty())
            m_items.reset();
        else
            m_items->shrink_to_fit();
    }
    // Replaces the list's items with these.
    void assign(std::vector<TreeItemPtr> items)
    {
        if (items.empty())
            m_items.reset();
        else
            m_items = std::make_unique<Items>(std::move(items));
    }
    // Empties the list and hands its items over.
    std::vector<TreeItemPtr> take()
    {
        std::vector<TreeItemPtr> out = m_items ? std::move(*m_items) : std::vector<TreeItemPtr>();
        m_items.reset();
        return out;
    }

private:
    using Items = std::vector<TreeItemPtr>;
    Items& items()
    {
        if (!m_items)
            m_items = std::make_unique<Items>();
        return *m_items;
    }

    std::unique_ptr<Items> m_items;
};

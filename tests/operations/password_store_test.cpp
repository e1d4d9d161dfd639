/*
 * Checks that RememberedPasswords keeps one password per exact archive path, that a later remember
 * replaces an earlier one, and that wipe empties it.
 */
#include "operations/password_store.h"

#include <gtest/gtest.h>

TEST(RememberedPasswords, RememberReplaceAndWipe)
{
    RememberedPasswords store;
    EXPECT_TRUE(store.lookup("/a.7z").isEmpty());
    store.remember("/a.7z", "one");
    store.remember("/b.7z", "two");
    store.remember("/a.7z", "three");
    EXPECT_EQ(store.lookup("/a.7z"), "three");
    EXPECT_EQ(store.lookup("/b.7z"), "two");
    EXPECT_TRUE(store.lookup("/A.7z").isEmpty());  // paths are matched exactly
    store.wipe();
    EXPECT_TRUE(store.isEmpty());
    EXPECT_TRUE(store.lookup("/b.7z").isEmpty());
}

/*
 * Shared helpers for the bookmark fuzz targets. rows flattens the model's two-level tree into
 * sorted strings, so a model can be compared with one built later from the file whatever the row
 * order. checkShape walks the same tree and stops the run through FUZZ_CHECK at the first broken
 * rule. The targets call checkShape after every change and compare rows taken before and after a
 * fresh model reads the file.
 */
#ifndef BOOKMARKTREE_H
#define BOOKMARKTREE_H

#include "fuzzsupport.h"

#include "bookmarks/bookmarkitem.h"
#include "bookmarks/treemodel.h"

#include <QSet>

// What the bookmark targets share: the tree as the file would give it back, and the shape the
// model promises after every change.
namespace BookmarkTree {

// Every row as "folder/name=location", the home page marked, sorted: the order of rows is the
// model's (uses reorder them in memory only) and not compared.
inline QStringList rows(const TreeModel& model)
{
    // Only the root's children and their children are visited, so a deeper item would not appear
    // in the list.
    QStringList rows;
    const BookmarkItem* root = model.itemFromIndex(QModelIndex());
    for (const BookmarkItem* top : root->children) {
        rows << (top->isFolder
                     ? QStringLiteral("[%1]").arg(top->name)
                     : QStringLiteral("/%1=%2%3")
                           .arg(top->name, top->location,
                                top->priority == -1 ? QStringLiteral(" (home)") : QString()));
        for (const BookmarkItem* child : top->children)
            rows << QStringLiteral("%1/%2=%3").arg(top->name, child->name, child->location);
    }
    // Sorting drops the model's order, since uses reorder rows in memory only and a reload need
    // not keep that order.
    rows.sort();
    return rows;
}

inline void checkShape(TreeModel& model)
{
    const BookmarkItem* root = model.itemFromIndex(QModelIndex());
    // Keys are collected over both levels, so a key repeated between a folder and some other
    // folder's child is also caught.
    QSet<int> keys;
    bool folderSeen = false;
    // Counts rows marked as home by priority -1; at most one is allowed, and only as the first
    // top-level row.
    int homes = 0;
    for (int row = 0; row < root->childCount(); ++row) {
        const BookmarkItem* top = root->child(row);
        FUZZ_CHECK(top->parent == root, top->name);
        // The name, and the location of a bookmark, must be non-empty, since a row without them
        // could not be stored and read back the same.
        FUZZ_CHECK(!top->name.isEmpty() && (top->isFolder || !top->location.isEmpty()),
                   QStringLiteral("a row the file cannot give back"));
        FUZZ_CHECK(top->key > 0 && !keys.contains(top->key), QString::number(top->key));
        keys.insert(top->key);
        if (top->priority == -1) {
            ++homes;
            FUZZ_CHECK(row == 0 && !top->isFolder, QStringLiteral("home page not first"));
            FUZZ_CHECK(model.homePage() == top, QStringLiteral("home page not known"));
        }
        // A bookmark at the top level may not hold children; only folders nest.
        FUZZ_CHECK(top->isFolder || top->children.isEmpty(),
                   QStringLiteral("a bookmark with children: ") + top->name);
        // Top-level rows keep every bookmark ahead of every folder; once a folder is seen, each
        // later row must also be a folder.
        FUZZ_CHECK(top->isFolder || !folderSeen, QStringLiteral("a bookmark after a folder"));
        folderSeen = folderSeen || top->isFolder;
        for (int i = 0; i < top->childCount(); ++i) {
            const BookmarkItem* child = top->child(i);
            // Children are always bookmarks and are never the home page.
            FUZZ_CHECK(child->parent == top && !child->isFolder && child->priority != -1,
                       child->name);
            FUZZ_CHECK(!child->name.isEmpty() && !child->location.isEmpty(),
                       QStringLiteral("a row the file cannot give back"));
            FUZZ_CHECK(child->key > 0 && !keys.contains(child->key), QString::number(child->key));
            keys.insert(child->key);
        }
    }
    FUZZ_CHECK(homes <= 1, QString::number(homes));
    // A model that reports a home page must have exactly one home row in the tree; with no home
    // row it must report none.
    FUZZ_CHECK(homes == 1 || !model.homePage(), QStringLiteral("a home page outside the tree"));
}

} // namespace BookmarkTree

#endif

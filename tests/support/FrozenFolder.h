#ifndef VESKAR_FROZENFOLDER_H
#define VESKAR_FROZENFOLDER_H

#include <QString>

// Makes a folder read-only for the lifetime of this object, for the process's own user: by its
// permissions, or for root, who ignores those, by the immutable attribute (chattr). frozen()
// says whether a file really can no longer be created there.
class FrozenFolder
{
public:
    explicit FrozenFolder(const QString &path);
    ~FrozenFolder();
    FrozenFolder(const FrozenFolder &) = delete;
    FrozenFolder &operator=(const FrozenFolder &) = delete;

    bool frozen() const { return isFrozen; }
    // Makes the folder writable again before the end of the object's life.
    void thaw();

private:
    static bool canCreateFiles(const QString &path);

    QString path;
    bool isFrozen = false;
    bool immutable = false;
};

#endif // VESKAR_FROZENFOLDER_H

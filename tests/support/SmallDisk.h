#ifndef VESKAR_SMALLDISK_H
#define VESKAR_SMALLDISK_H

#include <QString>

// A small filesystem of its own (tmpfs) mounted on a folder for the lifetime of this object,
// which fill() makes full: files can still be opened and created there, but writing to them
// fails as on a full disk. Mounting needs the right to (root); mounted() says whether it worked.
class SmallDisk
{
public:
    explicit SmallDisk(const QString &path);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return isMounted; }
    // Takes up every free block; true when the disk is then full.
    bool fill();
    // Frees what fill() took.
    void makeRoom();

private:
    QString fillerPath() const;

    QString path;
    bool isMounted = false;
};

#endif // VESKAR_SMALLDISK_H

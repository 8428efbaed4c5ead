/*
 * Has the secret store prepare its key and turns the outcome into a yes or no, telling the
 * operator which file is concerned when it is no.
 */
#include "app/TokenKeyCheck.h"

#include "app/OperatorMessage.h"
#include "core/ConsoleLine.h"
#include "platform/SecretStore.h"

#include <QDir>

bool tokenKeyReady()
{
    const SecretStore::KeyCheck check = createSecretStore()->prepareKey();
    // Only logged: the state below alone decides the answer.
    if (!check.movedAside.isEmpty())
        consoleLine("damaged token key kept as=", check.movedAside);
    const QString file = QDir::toNativeSeparators(check.keyFile);
    switch (check.state) {
    case SecretStore::KeyState::Ready:
        return true;
    case SecretStore::KeyState::Unreadable:
        consoleLine("token key unreadable=", file);
        showOperatorMessage(QStringLiteral("无法读取登录密钥文件，请检查其权限：\n%1").arg(file));
        return false;
    case SecretStore::KeyState::NotWritable:
        consoleLine("token key not writable=", file);
        showOperatorMessage(QStringLiteral("无法创建登录密钥文件，请检查目录权限：\n%1").arg(file));
        return false;
    }
    // Reached only by a state outside the three cases, which counts as not ready.
    return false;
}

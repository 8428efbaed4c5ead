#ifndef VESKAR_ENDPOINTS_H
#define VESKAR_ENDPOINTS_H

// Paths of the verification service, appended to serverBaseUrl, and the "path" members its
// replies carry. The four login endpoints echo their path without the "/auth" segment; every
// other endpoint echoes its request path, so the request constant doubles as the reply path.
namespace endpoint {

constexpr char authGetCaptcha[] = "/auth/getcaptcha";
constexpr char authReloadCaptcha[] = "/auth/reloadcaptcha";
constexpr char authSendVerifyCode[] = "/auth/sendverifycode";
constexpr char authClientAuth[] = "/auth/clientauth";
constexpr char getClientInfo[] = "/getclientinfo";
constexpr char getClientQrCode[] = "/getclientqrcode";
constexpr char checkClientQrCode[] = "/checkclientqrcode";
constexpr char clientRecord[] = "/clientrecord";
constexpr char checkWithIdCard[] = "/checkwithidcard";
constexpr char checkWithHandle[] = "/checkwithhandle";
constexpr char updateCurrentPhoto[] = "/updatecurrentphoto";

// Reply paths of the login endpoints.
constexpr char replyGetCaptcha[] = "/getcaptcha";
constexpr char replyReloadCaptcha[] = "/reloadcaptcha";
constexpr char replySendVerifyCode[] = "/sendverifycode";
constexpr char replyClientAuth[] = "/clientauth";

// "errCode" of an accepted request.
constexpr int loginSuccessCode = 200;
constexpr int serviceSuccessCode = 0;

} // namespace endpoint

#endif // VESKAR_ENDPOINTS_H

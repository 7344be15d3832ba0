/*
 * Names the integer results that payment calls end with, so that callers compare constants instead
 * of literals. They are inline constexpr, so the header can be included in many sources without
 * duplicate definitions. The values from 20126 to 20151 are kept free for shifted order statuses,
 * and a new code must stay out of that range.
 */
#pragma once

// The payment module's result codes. Every completion of the module carries one of them.
namespace pelio::PayCode {

inline constexpr int kSuccess = 200;
inline constexpr int kMissingParameter = 10002;
inline constexpr int kKeyRefused = 10003;
inline constexpr int kIdentityRefused = 10004;
inline constexpr int kBadReply = 10005;
inline constexpr int kTransportFailed = 10006;
inline constexpr int kNothingUpdated = 10007;
inline constexpr int kTimedOut = 10101;
inline constexpr int kNoNetwork = 10102;
inline constexpr int kHostNotFound = 10103;
inline constexpr int kCannotConnect = 10104;
inline constexpr int kEmptyParameter = 10105;
inline constexpr int kSignatureRefused = 10106;
inline constexpr int kUnexpectedState = 10107;

inline constexpr int kOrderLoginNeeded = 20001;
inline constexpr int kBalanceFailed = 20107;
inline constexpr int kReceiptsLeft = 20108;
inline constexpr int kReceiptUsed = 20110;
inline constexpr int kStoreServerSilent = 20111;
inline constexpr int kReceiptInvalid = 20112;
inline constexpr int kCreditFailed = 20113;
inline constexpr int kCredited = 20114;
inline constexpr int kPaymentsNotAllowed = 20119;
inline constexpr int kRechargeFailed = 20120;
inline constexpr int kStorePaid = 20122;
inline constexpr int kStoreFailed = 20123;
inline constexpr int kStoreUnreachable = 20124;
inline constexpr int kOrderUnknownStatus = 20125;
// Server statuses 20101 to 20126 of an outside-channel order come out as these, 20126 to 20151.
inline constexpr int kOrderStatusOffset = 25;
// Starts right after the last shifted status. Without the shift, status 20107 of an order would
// read as kBalanceFailed; with it, 20107 + 25 comes out as 20132.
inline constexpr int kOrderWrongChannel = 20152;
inline constexpr int kOrderIncomplete = 20153;

} // namespace pelio::PayCode

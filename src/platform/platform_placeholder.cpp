// Keeps the platform library non-empty while its modules fill up.
namespace kelv_detail { int platform_placeholder = 0; }

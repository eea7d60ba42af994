// Keeps the game library non-empty while its folders fill up.
namespace kelv_detail { int game_placeholder = 0; }

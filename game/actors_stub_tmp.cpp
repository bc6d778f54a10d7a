/*
 * Gives the player, enemies and objects just enough behaviour to run: each constructor registers
 * with process_enter, and each body sets its drawing fields and then loops frame by frame. control
 * watches player_state and, once the lives run out, hands its position to rip through respawn_x
 * and respawn_y. rip rises out of the region, then resets the game phase and level.
 */
#include "actors_stub_tmp.h"
#include "engine.h"
#include "state.h"
control::control() { process_enter(this, "control"); }
control::~control() { if (player == this) player = NULL; }
void control::body() { BODY_BEGIN; graphic=1; priority=10; coord_space=COORDS_SCROLL; region=1; collection=fpg_player; z=-20; x=respawn_x; y=respawn_y;
  // The count is lowered first, so play goes on with 0 lives left and ends below 0.
  for(;;) { if (player_state==10) { lives--; if (lives<0) { respawn_x=x; respawn_y=y; new rip(); send_signal(this,0);} player_state=0; } FRAME; } BODY_END; }
rip::rip() { process_enter(this, "rip"); }
void rip::body() { BODY_BEGIN; coord_space=COORDS_SCROLL; region=1; collection=fpg_player; graphic=22; x=respawn_x; y=respawn_y; music_off=1; level_music=NULL;
  for(;;){ y-=3; if (is_outside_region(this,1)) { game_phase=1; level_number=0; send_signal_to_type("nivel",0); music_off=0; send_signal(this,0);} FRAME; } BODY_END; }
// #name[4] is the fifth letter of the class name: 'v' for mal_vaiven, which drifts right one pixel
// a frame while the others stand still.
#define E(name, ...) name::name(int g, int x_, int y_, __VA_ARGS__) { x=x_; y=y_; graphic=g; process_enter(this, #name); } \
void name::body() { BODY_BEGIN; coord_space=COORDS_SCROLL; region=1; collection=fpg_enemies; for(;;){ x+= (#name[4]=='v'); FRAME;} BODY_END; }
E(mal_vaiven, int,int,int,int,int,int)
E(mal_subebaja, int,int,int,int,int)
E(mal_salta, int)
E(mal_salta2, int)
romper::romper(int g, int x_, int y_, int, int) { x=x_; y=y_; graphic=g; process_enter(this,"romper"); }
void romper::body() { BODY_BEGIN; priority=9; coord_space=COORDS_SCROLL; region=1; collection=fpg_objects; for(;;){ graphic = graphic==1?2:1; FRAME;} BODY_END; }
romper2::romper2(int g, int x_, int y_, int, int) { x=x_; y=y_; graphic=g; process_enter(this,"romper2"); }
void romper2::body() { BODY_BEGIN; priority=9; coord_space=COORDS_SCROLL; region=1; collection=fpg_objects; for(;;){ FRAME;} BODY_END; }
corazon::corazon(int x_, int y_) { x=x_; y=y_; process_enter(this,"corazon"); }
void corazon::body() { BODY_BEGIN; coord_space=COORDS_SCROLL; region=1; collection=fpg_hud; graphic=16; for(;;){ FRAME;} BODY_END; }

// The game screen's controller; for now only its static state that outlives the scene.
class GameController { public: static inline int numberLevel = 1; static inline bool isInputAll = true; };

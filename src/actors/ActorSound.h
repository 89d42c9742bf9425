#ifndef ACTOR_SOUND_H
#define ACTOR_SOUND_H

// An actor that holds one sound, so actor files and scripts place sounds in
// an actor tree and trigger them with commands and messages. It draws
// nothing; the sound plays on regardless of the actor's tweens and updates.

#include "actors/Actor.h"
#include "sound/RageSound.h"

class ActorSound: public Actor
{
public:
	ActorSound() = default;
	// A sound of its own with the other's file and settings.
	ActorSound( const ActorSound &cpy ) = default;
	Actor *Copy() const override { return new ActorSound( *this ); }
	void PushSelf( lua_State *L ) override;
	void LoadFromNode( const CStdString &sDir, const XmlNode *pNode ) override;

	void Load( const CStdString &sPath );
	void Play();
	void Pause( bool bPause );
	void Stop();
	RageSound &GetSound() { return m_Sound; }

private:
	RageSound m_Sound;
};

#endif

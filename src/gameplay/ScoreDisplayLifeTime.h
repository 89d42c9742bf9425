#ifndef SCORE_DISPLAY_LIFE_TIME_H
#define SCORE_DISPLAY_LIFE_TIME_H

// Beside the time life meter: the life seconds left, and each judgment's
// gain or loss of seconds with a command named after the judgment.

#include "core/global.h"
#include "gameplay/ScoreDisplay.h"
#include "actors/BitmapText.h"
#include <memory>

class ScoreDisplayLifeTime: public ScoreDisplay
{
public:
	ScoreDisplayLifeTime();
	~ScoreDisplayLifeTime() override;
	void Init( const PlayerState *pPlayerState ) override;
	void Update( float fDeltaTime ) override;
	void OnLoadSong() override;
	void OnJudgment( TapNoteScore tns ) override;
	void OnJudgment( HoldNoteScore hns, TapNoteScore tns ) override;

	const BitmapText &GetTimeRemaining() const { return m_textTimeRemaining; }
	const BitmapText &GetDeltaSeconds() const { return m_textDeltaSeconds; }

private:
	void PlayChange( const CStdString &sCommand, float fDeltaLifeSecs );
	bool LifeExhausted() const;

	std::unique_ptr<Actor> m_pFrame;
	BitmapText m_textTimeRemaining;
	BitmapText m_textDeltaSeconds;
};

#endif

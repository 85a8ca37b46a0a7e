// Values shared by the actor definitions, which include this header.
#ifndef ACTOR_COMMON_H
#define ACTOR_COMMON_H

#define HUMAN_RADIUS 19.2
#define HUMAN_HEIGHT 61.44
#define PROP_HEALTH 50

#endif

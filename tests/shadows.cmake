# Light, scene container and shadow volumes. The ray caster joins the shared test support, since
# the composed scene's shadow test judges its frames with it too.
target_sources(testsupport PRIVATE support/RayCast.cpp)

sv_add_test(shadows_tests
  shadows/LightTest.cpp
  shadows/SceneTest.cpp
  shadows/SilhouetteTest.cpp
  shadows/StencilCountTest.cpp
)
target_link_libraries(shadows_tests PRIVATE svcore)
